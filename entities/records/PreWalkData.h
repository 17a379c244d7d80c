#pragma once

#include <cstdint>

// A move that arrived before its entity existed.
struct PreWalkData {
    std::int64_t globalId = 0;
    float sx = 0;
    float sy = 0;
    float dx = 0;
    float dy = 0;
    // A speed factor, like AnData's spd.
    double speed = 0;
};
