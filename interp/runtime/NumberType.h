#pragma once

#include <cstdint>

// The native numeric type that a number box stands for.
enum class NumberType : int32_t {
    IsNotNumber = 0,
    SBYTE = 1,
    BYTE = 2,
    INT16 = 3,
    UINT16 = 4,
    INT32 = 5,
    UINT32 = 6,
    INT64 = 7,
    UINT64 = 8,
    FLOAT = 9,
    DOUBLE = 10,
    INTPTR = 11,
    UINTPTR = 12,
    DECIMAL = 13,
    CHAR = 14,
    BOOL = 15,
    ENUM = 16,
};

// Which of a box's three value fields is live.
enum class NumberOnStack : int32_t { Int32 = 0, Int64 = 1, Double = 2 };
