/*
 * Stops the automatic walk, then uses the held skill on the target.
 */
#include "entities/hero/QOR_FightArriveAction.h"

#include "combat/battle/FightControl.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"

void QOR_FightArriveAction::exce(RolePlayer& actor) {
    QOR_ArriveActionVo::exce(actor);
    // Looked up on arrival, since the target may vanish during the walk.
    if (!ThingUtil::instance().getThingById(targetId)) return;
    actor.fightControl->useSkill(skill ? skill->skillID() : 0, targetId, false, true);
}
