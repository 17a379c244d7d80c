#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A point of a world-map walk: its end, or an exit towards another scene.
struct QOR_BaseVo {
    std::optional<std::string> id;
    std::int32_t index = 0;
    bool isExit = false;
    std::string name;
    float posX = 0;
    float posY = 0;
    std::int32_t sceneId = 0;
    std::optional<std::string> srcId;
};
