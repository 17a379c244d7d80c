/*
 * Decides whether a learned skill is ready by two separate clocks: the common career cooldown on
 * game time and the skill's own cooldown on real time. A skill without a record counts as ready.
 */
#include "combat/battle/QOR_SkillListVO.h"

#include "combat/battle/QOR_SkillConst.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "data/CommonConfig.h"
#include "engine/time/Time.h"

bool QOR_SkillListVO::cdEnd() const {
    if (!data) return true;
    if (data->skill_type() == QOR_SkillConst::SKILL_TYPE_CAREER && !data->isBaseSkill()) {
        const float lastCareerUse = QOR_SkillDataCenter::instance().lastSkillTime;
        // A negative stamp means no career skill has been used yet.
        if (lastCareerUse >= 0 &&
            engine::Time::time() - lastCareerUse < CommonConfig::getSkillCommonCdTime()) {
            return false;
        }
    }
    if (lastUseTime <= 0) return true;
    // cool() is in milliseconds: a value of 1500 is over once 1.5 s of real time have passed since
    // the use.
    return engine::Time::realtimeSinceStartup() - lastUseTime >= data->cool() * 0.001;
}

bool QOR_SkillListVO::canUse() const {
    return cdEnd() && (!data || data->skill_type() != QOR_SkillConst::SKILL_TYPE_ANGRY);
}
