/*
 * Picks the arrive action for a walk to an entity from the kind in the entity's record, and sets
 * how close that walk must come.
 */
#include "entities/hero/EntityWalkAction.h"

#include <memory>
#include <utility>

#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "entities/hero/QOR_FightArriveAction.h"
#include "entities/hero/QOR_TalkArriveAction.h"
#include "entities/records/AnKind.h"
#include "entities/records/ThingData.h"
#include "world/QOR_MapConfig.h"

ArriveAction entityWalkAction(const ThingData& record, const QOR_SkillListVO* basicAttack,
                              ArriveAction actionVo) {
    if (record.kind == AnKind::MONSTER && !actionVo) {
        auto fight = std::make_shared<QOR_FightArriveAction>(record.roleId);
        if (basicAttack) {
            // A copy, so the action does not depend on how long the walker's own skill object
            // lives.
            fight->skill = std::make_shared<QOR_SkillListVO>(*basicAttack);
            if (basicAttack->data) {
                // The rush range counts cells; 10 cells of 0.5 units would give 5 - 0.2 = 4.8,
                // just inside the rush.
                fight->range = static_cast<float>(basicAttack->data->maxRushRange()) *
                                   QOR_MapConfig::cellWidth -
                               0.2f;
            }
        }
        return fight;
    }
    if (record.kind == AnKind::NPC) {
        if (!actionVo) actionVo = std::make_shared<QOR_TalkArriveAction>(record.roleId);
        // This also overwrites the range of an action the caller passed in.
        actionVo->range = 1;
    }
    return actionVo;
}
