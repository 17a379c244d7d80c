#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Vector2.h"

// The result of the hero's look-ahead: the points up to the look-ahead's end, whether it
// reached the end of the walk, and its last point when it did not.
struct QOR_BlockPlayerMove {
    std::vector<engine::Vector2> pointArr;
    std::int32_t toward = 0;
    bool isEnd = false;
    float lsatX = 0;
    float lsatY = 0;
};
