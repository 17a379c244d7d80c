#pragma once

#include "entities/hero/QOR_ArriveActionVo.h"

class QOR_SkillListVO;
class ThingData;

// The action of a walk to an entity: a monster without a given action gets a fight action with
// the walker's basic attack (its range from the skill's rush range); the action of a walk to an
// NPC, by default a talk action, ends within 1 unit. Other entities keep the given action.
ArriveAction entityWalkAction(const ThingData& record, const QOR_SkillListVO* basicAttack,
                              ArriveAction actionVo);
