/*
 * Stops the automatic walk, then has the actor collect the held target; without one, only the stop
 * happens.
 */
#include "entities/hero/QOR_CollectArriveAction.h"

#include <utility>

#include "entities/RolePlayer.h"
#include "entities/records/SceneObjData.h"

QOR_CollectArriveAction::QOR_CollectArriveAction(std::shared_ptr<SceneObjData> target)
    : data(std::move(target)) {}

void QOR_CollectArriveAction::exce(RolePlayer& actor) {
    QOR_ArriveActionVo::exce(actor);
    if (data) actor.startCollect(*data);
}
