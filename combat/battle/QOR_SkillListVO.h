#pragma once

#include <cstdint>
#include <memory>

#include "combat/battle/QOR_BaseSkillVO.h"

// A skill as the hero has learned it: level, combo step, last use and whether the automatic
// battle may use it. Main thread only.
class QOR_SkillListVO {
  public:
    std::int32_t _level = 0;
    std::int32_t attack_step = 0;
    std::shared_ptr<QOR_BaseSkillVO> data;
    // Real time of the last use; 0 or less means never used.
    float lastUseTime = 0;
    std::int32_t use_times = 0;
    std::int32_t pos = -1;
    bool canHook = true;

    // 0 without a record.
    std::int32_t skillID() const { return data ? data->kid() : 0; }
    // Takes the cached record of the id.
    void skillID(std::int32_t id) { data = QOR_BaseSkillVO::getBaseSkill(id); }
    std::int32_t skillLvl() const { return _level; }
    void skillLvl(std::int32_t level) { _level = level; }
    bool Hook() const { return canHook; }
    void Hook(bool value) { canHook = value; }

    void resetCooldown() { lastUseTime = -1; }
    void updateUseTime(float value) { lastUseTime = value; }

    // Career skills wait for the common cooldown on game time; every skill waits for its own
    // cooldown on real time.
    bool cdEnd() const;
    // Anger skills are never usable through the battle control.
    bool canUse() const;
};
