#include "entities/RolePlayer.h"

#include <utility>

#include "engine/time/Time.h"
#include "entities/PlayerData.h"

namespace {

std::unique_ptr<RolePlayer>& heroSlot() {
    static std::unique_ptr<RolePlayer> slot;
    return slot;
}

}  // namespace

RolePlayer* RolePlayer::hero() {
    return heroSlot().get();
}

void RolePlayer::setHero(std::unique_ptr<RolePlayer> player) {
    heroSlot() = std::move(player);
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

void RolePlayer::setActionState(std::int32_t state, bool, bool, bool, bool, bool, bool canJoyMove,
                                float lifeTime) {
    actionStates_[state] = ActionState{canJoyMove, engine::Time::time() + lifeTime};
}

void RolePlayer::disableActionState(std::int32_t state) {
    actionStates_.erase(state);
}

bool RolePlayer::roleCanMove() const {
    const double now = engine::Time::time();
    for (const auto& [state, action] : actionStates_) {
        if (action.until > now && !action.canJoyMove) return false;
    }
    return true;
}

void RolePlayer::cancelJumpAndRushActions() {
    disableActionState(1);
    disableActionState(3);
}

void RolePlayer::OnChangeMap() {
    disableActionState(5);
}

void RolePlayer::setState(std::int32_t state, std::int32_t value, bool) {
    if (state == 1) PlayerData::getInstance().data.fight_state = value;
}

void RolePlayer::forceUpdate(std::int32_t action, bool, float, std::int32_t, bool) {
    curAction = action;
}

void RolePlayer::showHideEffect(std::int32_t type, bool show) {
    if (show) {
        hiddenEffects.erase(type);
    } else {
        hiddenEffects.insert(type);
    }
}
