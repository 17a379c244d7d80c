#include "combat/HookControl.h"

#include <memory>
#include <utility>

#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"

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

void HookControl::setCurTarget(std::int64_t id) {
    PlayerData::getInstance().selectedId = id;
}

void HookControl::SetHookCurTarget(std::int64_t id) {
    PlayerData::getInstance().HookSelectedId = id;
}
