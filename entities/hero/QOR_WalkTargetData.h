#pragma once

#include <cstdint>

// The target of an automatic walk or flight.
class QOR_WalkTargetData {
  public:
    std::int32_t kind = 0;
    // 0 = no target.
    std::int32_t map_id = 0;
    float posx = 0;
    float posy = 0;
    std::int32_t spType = 0;
    // 0 or -1 for a plain point.
    std::int64_t targetId = 0;
    std::int32_t taskType = 0;
};
