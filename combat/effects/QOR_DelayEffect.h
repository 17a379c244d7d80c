#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "combat/effects/EffectOwner.h"

// An action effect waiting for its time.
struct QOR_DelayEffect {
    std::string eid;
    float posX = 0;
    float posY = 0;
    std::weak_ptr<EffectOwner> player;
    // Real time at which it is due.
    float time = 0;
    // 0: shown at the owner's point when due; other: at posX, posY.
    std::int32_t posType = 0;
    std::int32_t offsetUp = 0;
    // 1 turns the third rotation value to 180.
    std::int32_t mirror_y = 0;
};
