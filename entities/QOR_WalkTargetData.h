#pragma once

#include <cstdint>

// The target of an automatic walk or a pending fly: map id 0 means none.
struct QOR_WalkTargetData {
    std::int32_t kind = 0;
    std::int32_t map_id = 0;
    float posx = 0;
    float posy = 0;
    std::int32_t spType = 0;
    std::int64_t targetId = 0;
    std::int32_t taskType = 0;

    void initData(std::int32_t mapId, float x, float y, std::int64_t target, std::int32_t kindOf,
                  std::int32_t special, std::int32_t task) {
        map_id = mapId;
        posx = x;
        posy = y;
        targetId = target;
        kind = kindOf;
        spType = special;
        taskType = task;
    }
    // No target any more; the position, the kind and the task type stay.
    void clear() {
        map_id = 0;
        targetId = 0;
        spType = 0;
    }
};
