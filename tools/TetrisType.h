#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The dungeon layout's piece kinds: a name lists the occupied cells of the 3 x 3 pattern,
// numbered 1 to 9 row by row from the top left. The names are also the kinds' text in files.
enum class TetrisType : std::int32_t {
    t1,
    t12,
    t14,
    t124,
    t125,
    t145,
    t254,
    t123,
    t147,
    t1234,
    t1236,
    t1456,
    t3456,
    t1235,
    t1457,
    t2456,
    t2458,
    t1245,
    t1458,
    t2345,
    t2457,
    t1256,
    num,
};

std::string_view tetrisTypeName(TetrisType type);
// None for a text that names no kind ("num" included).
std::optional<TetrisType> tetrisTypeByName(std::string_view name);
