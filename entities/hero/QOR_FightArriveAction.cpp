#include "entities/hero/QOR_FightArriveAction.h"

#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"

void QOR_FightArriveAction::exce(RolePlayer& actor) {
    QOR_ArriveActionVo::exce(actor);
    if (!ThingUtil::instance().getThingById(targetId)) return;
}
