#include "entities/RolePlayer.h"

#include <utility>

#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/records/ThingData.h"

namespace {

// Never destroyed: an entity left here at exit must not outlive the timers it unregisters from.
std::shared_ptr<RolePlayer>& heroSlot() {
    static auto* slot = new std::shared_ptr<RolePlayer>();
    return *slot;
}

}  // namespace

RolePlayer* RolePlayer::hero() {
    return heroSlot().get();
}

std::shared_ptr<RolePlayer> RolePlayer::heroPtr() {
    return heroSlot();
}

void RolePlayer::setHero(std::shared_ptr<RolePlayer> player) {
    heroSlot() = std::move(player);
}

void RolePlayer::ResetTimerToSit() {
    if (!_data || _data->lvl() < PlayerData::getSitLv()) return;
    auto timer = QOR_FrameTimerManager::getInstance("default");
    timer->remove(sitTimer_);
    timer->add("onResetSit", 1000, 1, sitTimer_, {}, -1);
}

void RolePlayer::RemoveSitTimer() {
    QOR_FrameTimerManager::getInstance("default")->remove(sitTimer_);
}

RolePlayer::~RolePlayer() {
    RemoveSitTimer();
}

void RolePlayer::dispose() {
    RemoveSitTimer();
    UserPlayer::dispose();
}

void RolePlayer::initData(std::shared_ptr<ThingData> value) {
    if (value) {
        roleId = value->roleId;
        scene_id = value->scene_id;
    }
    UserPlayer::initData(std::move(value));
}

void RolePlayer::setPosPoint(float x, float y) {
    px = x;
    py = y;
    UserPlayer::setPosPoint(x, y);
}

void RolePlayer::moveTo(engine::Vector2 target, Action actionVo) {
    pendingWalk = Walk{target, 0, std::move(actionVo)};
}

void RolePlayer::moveTo(std::int64_t targetId, Action actionVo) {
    pendingWalk = Walk{{}, targetId, std::move(actionVo)};
}

void RolePlayer::stopMove(bool, bool) {
    pendingWalk.reset();
    stopTime = engine::Time::realtimeSinceStartup();
}

void RolePlayer::cancelJumpAndRushActions() {
    actionControl.disableActionState(ActionSlot::STATE_JUMP);
    actionControl.disableActionState(ActionSlot::STATE_RUSH);
}

void RolePlayer::setState(std::int32_t state, std::int32_t value, bool) {
    if (state == 1 && _data) _data->fight_state = value;
}

void RolePlayer::showHideEffect(std::int32_t type, bool show) {
    if (show) {
        hiddenEffects.erase(type);
    } else {
        hiddenEffects.insert(type);
    }
}
