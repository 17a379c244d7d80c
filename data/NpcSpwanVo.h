#pragma once

#include <cstdint>

// One spawn point of a monster or NPC in a scene.
struct NpcSpwanVo {
    std::int32_t protoid = 0;
    std::int32_t sceneid = 0;
    float px = 0;
    float py = 0;
    std::int32_t dir = 0;
};
