/*
 * Stops the walk once the actor stands close enough to an NPC found by id.
 */
#include "entities/hero/QOR_TalkArriveAction.h"

#include "combat/HookControl.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"

QOR_TalkArriveAction::QOR_TalkArriveAction(std::int64_t npcId) : targetId(npcId) {
    range = 2;
}

void QOR_TalkArriveAction::exce(RolePlayer& actor) {
    QOR_ArriveActionVo::exce(actor);
    const ThingUtil::Entity npc = ThingUtil::instance().getThingById(targetId);
    if (!npc) return;
    // A distance of exactly 2.2 still counts; farther off, the walk is left alone.
    if (engine::Vector2::distance(npc->currentPoint(), actor.currentPoint()) <= kTalkRange) {
        HookControl::Instance().stopWalk(true);
    }
}
