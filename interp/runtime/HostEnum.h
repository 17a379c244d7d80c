#pragma once

#include <cstdint>

class NativeType;

// A boxed enumeration value: its native enumeration type and its integral value.
struct HostEnum {
    const NativeType* type = nullptr;
    int64_t value = 0;

    bool operator==(const HostEnum&) const = default;
};
