/*
 * Works on a step and a timer that the caller owns: advance hands out the step and stamps the
 * time, and check, called regularly, resets the chain after a pause. The landing point is worked
 * out separately from the jumper's position and direction.
 */
#include "entities/hero/JumpOverStep.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "engine/time/Time.h"
#include "entities/core/ThingPlayer.h"
#include "world/Cell.h"
#include "world/MapUtil.h"

namespace {

float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

}  // namespace

std::int32_t JumpOverStep::advance(std::int32_t& step, float& timer) {
    const std::int32_t played = step;
    // From 4 the caller's step becomes 5 and 4 is returned; from 6 it returns to 4.
    step = step >= kLast ? kFirst : step + 1;
    timer = realTime();
    return played;
}

void JumpOverStep::check(std::int32_t& step, float& timer) {
    const std::shared_ptr<QOR_BaseSkillVO>& jump =
        QOR_BaseSkillVO::getBaseSkill(QOR_SkillConst::JUMP_SKILL);
    const float actionTime = jump ? jump->getActionTime(step) : 0;
    const float now = realTime();
    // An action time of 0.5 s gives 1.5 s before the reset.
    if (now <= timer + actionTime + 1) return;
    timer = now;
    step = kFirst;
}

engine::Vector2 JumpOverStep::targetPoint(const ThingPlayer& jumper, float rang) {
    const double angle = jumper.direction() * std::numbers::pi / 180;
    const engine::Vector2 ahead{static_cast<float>(std::cos(angle)),
                                static_cast<float>(std::sin(angle))};
    const engine::Vector2 from = jumper.currentPoint();
    // Null here means no ground a quarter unit ahead.
    const Cell* front = MapUtil::getCellByPos(from + ahead * 0.25f);
    engine::Vector2 point = MapUtil::getJumpPoint(from, from + ahead * rang, false);
    // A wall or gap right in front: look twice as far for the ground beyond it.
    if (!front && engine::Vector2::distance(point, from) < 0.05f)
        point = MapUtil::getJumpPoint(from, from + ahead * (2 * rang), true);
    return point;
}
