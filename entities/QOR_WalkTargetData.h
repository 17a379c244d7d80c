#pragma once

#include <cstdint>

// A pending fly or automatic-walk target: where the hero goes once it has landed in map_id.
struct QOR_WalkTargetData {
    std::int32_t map_id = 0;
    float posx = 0;
    float posy = 0;
    std::int64_t targetId = 0;
    std::int32_t kind = 0;
    std::int32_t spType = 0;
    std::int32_t taskType = 0;

    // Keeps the point, the kind and the task type.
    void clear() {
        map_id = 0;
        targetId = 0;
        spType = 0;
    }
};
