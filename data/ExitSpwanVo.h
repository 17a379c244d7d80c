#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A jump point from one scene to another, with the landing place in the target scene.
struct ExitSpwanVo {
    std::int32_t mySceneid = 0;
    std::int32_t targetSceneid = 0;
    float px = 0;
    float py = 0;
    std::int32_t dir = 0;
    float targetX = 0;
    float targetY = 0;
    std::optional<std::string> name;
};
