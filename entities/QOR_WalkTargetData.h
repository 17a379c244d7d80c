#pragma once

#include <cstdint>

// The pending fly or automatic-walk target of the player.
struct QOR_WalkTargetData {
    std::int32_t map_id = 0;
    float posx = 0;
    float posy = 0;
    std::int64_t targetId = 0;
    std::int32_t kind = 0;
    std::int32_t spType = 0;
    std::int32_t taskType = 0;

    // No target any more; the position and kinds stay.
    void clear() {
        map_id = 0;
        targetId = 0;
        spType = 0;
    }
};
