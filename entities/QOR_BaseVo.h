#pragma once

#include <cstdint>
#include <string>

// A world-map point: an exit, an NPC or a destination, as the scripts and travel pass it.
struct QOR_BaseVo {
    std::int32_t id = 0;
    std::int32_t index = 0;
    bool isExit = false;
    std::string name;
    float posX = 0;
    float posY = 0;
    std::int32_t sceneId = 0;
    std::int32_t srcId = 0;
};
