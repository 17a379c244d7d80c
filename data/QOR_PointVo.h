#pragma once

#include <cstdint>
#include <string>

// A design point of a group in a scene.
struct QOR_PointVo {
    std::int32_t id = 0;
    std::int32_t px = 0;
    std::int32_t py = 0;
    std::int32_t dir = 0;
    std::int32_t sceneid = 0;
    std::string group;
};
