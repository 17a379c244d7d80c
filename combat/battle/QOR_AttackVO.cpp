/*
 * Turns the stored ids of an attack into entities, looked up afresh on each call and not kept
 * here.
 */
#include "combat/battle/QOR_AttackVO.h"

#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"

std::shared_ptr<ThingPlayer> QOR_AttackVO::attackPlayer() const {
    return ThingUtil::instance().getThingById(attacker);
}

std::shared_ptr<ThingPlayer> QOR_AttackVO::targetPlayer() const {
    return ThingUtil::instance().getThingById(target);
}
