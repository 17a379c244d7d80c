#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "combat/effects/EffectOwner.h"

// An action effect asked for during the current fixed step.
struct QOR_EffectCollectData {
    std::weak_ptr<EffectOwner> self;
    std::string eid;
    float posX = 0;
    float posY = 0;
    // The other party, may be empty.
    std::weak_ptr<EffectOwner> target;
    // 1 the own player's effect, 2 aimed at the own player, 3 any other; lower plays first.
    std::int32_t playerType = 3;
};
