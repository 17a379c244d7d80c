/*
 * Turns an entity's id into a walk at the moment the action runs.
 */
#include "entities/hero/QOR_MoveToNpcAction.h"

#include <utility>

#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"

QOR_MoveToNpcAction::QOR_MoveToNpcAction(std::int64_t npcId, ArriveAction nextAction)
    : targetId(npcId) {
    next = std::move(nextAction);
}

void QOR_MoveToNpcAction::exce(RolePlayer& actor) {
    QOR_ArriveActionVo::exce(actor);
    // A target that is gone starts no walk, and next is then not run from here.
    if (const ThingUtil::Entity target = ThingUtil::instance().getThingById(targetId)) {
        actor.moveTo(target->currentPoint(), next);
    }
}
