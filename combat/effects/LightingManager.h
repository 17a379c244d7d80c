#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "combat/effects/LightingItem.h"

// The chain-lightning items of every caster, one per caster and skill, made on first use and
// kept for the rest of the run. Main thread only.
class LightingManager {
  public:
    static LightingManager& instance();
    // Takes every item's models down and forgets the items (tests).
    static void reset();

    // Null when the skill has no "lighting_effect_cfg" row.
    LightingItem* getItem(std::int64_t attackerId, std::int32_t skillId);
    static bool CheckSkillEixt(std::int32_t skillId);

    std::unordered_map<std::int64_t,
                       std::unordered_map<std::int32_t, std::shared_ptr<LightingItem>>>
        lightingDic;
};
