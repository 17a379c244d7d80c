#include "combat/HookControl.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "world/DupType.h"
#include "world/MapUtil.h"

namespace {

std::unique_ptr<HookControl>& instanceSlot() {
    static std::unique_ptr<HookControl> slot;
    return slot;
}

constexpr const char* kHookStateChange = "HOOK_STATE_CHANGE";

}  // namespace

HookControl& HookControl::Instance() {
    if (!instanceSlot()) instanceSlot() = std::make_unique<HookControl>();
    return *instanceSlot();
}

void HookControl::reset() {
    instanceSlot().reset();
}

void HookControl::initSkillListOrder() {
    skillCdOrder.clear();
    std::vector<std::int32_t> cooldowns;
    for (std::int32_t id : QOR_SkillDataCenter::instance().getCareerSkill()) {
        const std::shared_ptr<QOR_BaseSkillVO>& skill = QOR_BaseSkillVO::getBaseSkill(id);
        const std::int32_t cool = skill->cool();
        const auto later = std::upper_bound(cooldowns.begin(), cooldowns.end(), cool);
        const auto at = later - cooldowns.begin();
        cooldowns.insert(later, cool);
        skillCdOrder.insert(skillCdOrder.begin() + at, skill->kid());
    }
}

void HookControl::setWalkTarget(std::int32_t sceneId, float posx, float posy, std::int64_t targetId,
                                std::int32_t kind, std::int32_t spType) {
    walkTarget = WalkTarget{sceneId, posx, posy, targetId, kind, spType};
    GlobalVar::walking = true;
    announce();
}

void HookControl::stopWalk(bool clearData) {
    GlobalVar::walking = false;
    if (clearData) walkTarget.reset();
    announce();
}

void HookControl::setMonsterTarget(std::string monsterId) {
    monsterTarget = std::move(monsterId);
}

void HookControl::Start(std::int32_t dt) {
    if (GlobalVar::MapEditMode || GlobalVar::hooking) return;
    if (dt != 0) taskType = dt;
    GlobalVar::hooking = true;
    announce();
}

void HookControl::Stop() {
    if (!GlobalVar::hooking) return;
    GlobalVar::hooking = false;
    monsterTarget.reset();
    announce();
}

void HookControl::CheckRevivedHook() {
    if (m_IsHookingBeforeDead) Start(0);
}

void HookControl::resetControlTime(float val) {
    lastControlTime = val == -1 ? static_cast<float>(engine::Time::realtimeSinceStartup()) : val;
    lastMoveTime = 0;
}

void HookControl::OnMoveToNPC(std::int64_t targetID) {
    walkerNpcId = targetID;
}

void HookControl::announce() {
    MsgUtil::callFunc(kHookStateChange);
    MsgUtil::dispatchToLua({engine::Value(kHookStateChange)});
}

bool HookControl::isTargetSuit(AnData& data, bool, bool isBeneficial) const {
    if (MapUtil::CheckDupType(GlobalVar::duplicateId, DupType::eArena)) {
        return data.roleId != GlobalVar::roleId;
    }
    if (GlobalVar::isKillBattleFighting ||
        MapUtil::CheckDupType(GlobalVar::duplicateId, DupType::eGuildWar)) {
        if (data.safeArea || data.isDead() || data.kind == AnKind::MONSTER) return false;
    }
    if (isBeneficial || !data.canBeAttacked()) return false;
    if (data.kind != AnKind::MONSTER) return !data.safeArea;
    const std::int32_t camp = data.camp_id();
    const auto& hero = PlayerData::getInstance().data();
    return camp <= 0 || !hero || camp != hero->camp_id();
}

void HookControl::setCurTarget(std::int64_t id) {
    PlayerData::getInstance().setSelectedId(id);
}

void HookControl::SetHookCurTarget(std::int64_t id) {
    PlayerData::getInstance().HookSelectedId = id;
}
