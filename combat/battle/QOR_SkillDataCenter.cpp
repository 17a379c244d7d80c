/*
 * Holds the hero's learned skills by id, plus the order in which they were first learned. Updates
 * change existing entries in place and then have HookControl rebuild its skill order.
 */
#include "combat/battle/QOR_SkillDataCenter.h"

#include "combat/HookControl.h"
#include "combat/battle/QOR_SkillConst.h"

namespace {

std::unique_ptr<QOR_SkillDataCenter>& slot() {
    static std::unique_ptr<QOR_SkillDataCenter> center;
    return center;
}

}  // namespace

QOR_SkillDataCenter& QOR_SkillDataCenter::instance() {
    if (!slot()) slot() = std::make_unique<QOR_SkillDataCenter>();
    return *slot();
}

// Destroys the center itself, so references from instance() end here; the next instance() call
// starts empty. Reset() below only empties it.
void QOR_SkillDataCenter::reset() {
    slot().reset();
}

QOR_SkillListVO* QOR_SkillDataCenter::getSkillData(std::int32_t id) const {
    return getSkillEntry(id).get();
}

std::shared_ptr<QOR_SkillListVO> QOR_SkillDataCenter::getSkillEntry(std::int32_t id) const {
    const auto found = skillData.find(id);
    return found == skillData.end() ? nullptr : found->second;
}

void QOR_SkillDataCenter::UpdateSkillData(std::int32_t skillID,
                                          std::shared_ptr<QOR_SkillListVO> data) {
    if (!data) return;
    // A known skill keeps its object, so pointers handed out earlier see the new level and use
    // count. Only a new id joins order, which therefore has no duplicates.
    if (QOR_SkillListVO* learned = getSkillData(skillID)) {
        learned->_level = data->_level;
        learned->use_times = data->use_times;
    } else {
        skillData.emplace(skillID, std::move(data));
        order.push_back(skillID);
    }
    // Must come last, so that the new data is already in place.
    HookControl::Instance().initSkillListOrder();
}

std::vector<std::int32_t> QOR_SkillDataCenter::getCareerSkill() const {
    std::vector<std::int32_t> career;
    for (std::int32_t id : order) {
        if (QOR_BaseSkillVO::getBaseSkill(id)->skill_type() == QOR_SkillConst::SKILL_TYPE_CAREER) {
            career.push_back(id);
        }
    }
    return career;
}

void QOR_SkillDataCenter::Reset() {
    skillData.clear();
    order.clear();
}
