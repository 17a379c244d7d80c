#include "entities/hero/JumpOverStep.h"

#include <memory>

#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillConst.h"
#include "engine/time/Time.h"

namespace {

float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

}  // namespace

std::int32_t JumpOverStep::advance(std::int32_t& step, float& timer) {
    const std::int32_t played = step;
    step = step >= kLast ? kFirst : step + 1;
    timer = realTime();
    return played;
}

void JumpOverStep::check(std::int32_t& step, float& timer) {
    const std::shared_ptr<QOR_BaseSkillVO>& jump =
        QOR_BaseSkillVO::getBaseSkill(QOR_SkillConst::JUMP_SKILL);
    const float actionTime = jump ? jump->getActionTime(step) : 0;
    const float now = realTime();
    if (now <= timer + actionTime + 1) return;
    timer = now;
    step = kFirst;
}
