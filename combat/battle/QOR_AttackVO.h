#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/battle/QOR_SkillListVO.h"
#include "engine/core/Vector2.h"

class ThingPlayer;

// One attack as the battle control and the command handlers hand it to the attack's
// presentation.
class QOR_AttackVO {
  public:
    // The registry's entities of attacker and target, or null.
    std::shared_ptr<ThingPlayer> attackPlayer() const;
    std::shared_ptr<ThingPlayer> targetPlayer() const;

    // Radians.
    float angle = 0;
    std::int64_t attacker = 0;
    std::shared_ptr<QOR_SkillListVO> skillData;
    // 0 for none.
    std::int64_t target = 0;
    // World units.
    engine::Vector2 targetPoint;
    // The entities struck as the client computed them; empty when the server decides.
    std::vector<std::int64_t> targets;
};
