#pragma once

#include <cstdint>

// A safe-area circle of a scene.
struct AreaStruct {
    std::int32_t posX = 0;
    std::int32_t posY = 0;
    // The radius squared, wide enough for any 32-bit radius.
    std::int64_t r = 0;
};
