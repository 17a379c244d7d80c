/*
 * Turns a requested action and the entity's ride state into the number that the body's state
 * machine reads. SetAction is the centre: it combines the two, updates the hero's sit timer, then
 * writes mount, wing and body, each only when its own remembered value differs or the write is
 * forced. Attaching a mount or a wing sends the current action through it again.
 */
#include "entities/core/QOR_AnimatorControl.h"

#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/Hero2Idle.h"
#include "entities/core/StopIdle2.h"
#include "entities/core/ThingPlayer.h"
#include "entities/records/RoleData.h"

namespace {

constexpr std::int32_t kSeated = 4001;
constexpr std::int32_t kSwimOffset = 30000;
constexpr std::int32_t kRideOffset = 10000;

// The behaviours that the body state machines name come with the control that drives them.
const bool behavioursRegistered = (Hero2Idle::registerClass(), StopIdle2::registerClass(), true);

}  // namespace

QOR_AnimatorControl::QOR_AnimatorControl(engine::GameObject* body, ThingPlayer& player)
    : _p(player), playerAnimator(GetAnimator(body)) {}

engine::Animator* QOR_AnimatorControl::GetAnimator(engine::GameObject* go) {
    if (!go) return nullptr;
    auto* animator = go->getComponent<engine::Animator>();
    if (animator) animator->setApplyRootMotion(false);
    return animator;
}

std::int32_t QOR_AnimatorControl::combined(std::int32_t action, std::int32_t roleState) {
    switch (_p.getRideState()) {
        case RideState::Mount:
            // Action 1 with roleState 2 gives 20001.
            return action + roleState * kRideOffset;
        case RideState::Swim: {
            const std::int32_t value = action + kSwimOffset;
            // roleAction still holds the previous value here, because SetAction stores the new one
            // only after this call.
            _p.SetSwimEffectState(value, roleAction);
            return value;
        }
        case RideState::Sit:
            return kSeated;
        case RideState::Sword:
            return action == 1 ? 0 : action;
        default:
            return action;
    }
}

// Acts only on a change of action, so repeating action 0 does not restart the timer. Entering 0
// starts it, unless swimming or seated, and leaving 0 removes it.
void QOR_AnimatorControl::followSitTimer(std::int32_t previous, std::int32_t action) {
    if (action == previous) return;
    auto* hero = dynamic_cast<RolePlayer*>(&_p);
    const auto& own = PlayerData::getInstance().data();
    if (!hero || !own || !_p.data() || _p.data()->roleId != own->roleId) return;
    const RideState ride = _p.getRideState();
    if (action == 0 && ride != RideState::Swim && ride != RideState::Sit) {
        hero->ResetTimerToSit();
    } else if (previous == 0) {
        hero->RemoveSitTimer();
    }
}

void QOR_AnimatorControl::SetAction(std::int32_t action, std::int32_t roleState, bool isForce,
                                    bool resetAct) {
    const std::int32_t previous = _curAction;
    _curAction = action;
    _roleState = roleState;
    const std::int32_t value = combined(action, roleState);
    followSitTimer(previous, action);
    if (action == 0 || action == 1) {
        engine::Animator* mount = mountAnimator.get();
        // The comparison uses the combined value but the mount receives the plain action: with
        // action 1 and roleState 2, mountAction becomes 20001 and the mount gets 1. Other actions
        // than 0 and 1 leave mount and wing as they were.
        if (_p.getRideState() != RideState::Sword && mount && (value != mountAction || isForce)) {
            mountAction = value;
            mount->setInteger(kActionParameter, action);
        }
        engine::Animator* wing = wingAnimator.get();
        if (wing && (value != wingAction || isForce)) {
            wingAction = value;
            wing->setInteger(kActionParameter, value);
        }
    }
    if (value != roleAction || isForce) {
        roleAction = value;
        SetActionState(value, resetAct);
    }
}

void QOR_AnimatorControl::SetActionState(std::int32_t value, bool) {
    engine::Animator* body = playerAnimator.get();
    if (!body) return;
    body->setInteger(kActionParameter, value);
    ++bodyWrites;
}

// Reads the parameter itself, which can differ from roleAction: Hero2Idle sets it to 0 without
// going through this control.
std::int32_t QOR_AnimatorControl::GetPlayerAction() const {
    const engine::Animator* body = playerAnimator.get();
    return body ? body->getInteger(kActionParameter) : 0;
}

engine::AnimatorStateInfo QOR_AnimatorControl::getPlayerAnimState() const {
    const engine::Animator* body = playerAnimator.get();
    return body ? body->currentStateInfo(0) : engine::AnimatorStateInfo{};
}

bool QOR_AnimatorControl::iaActionEnd() const {
    const engine::Animator* body = playerAnimator.get();
    return !body || body->currentStateInfo(0).normalizedTime >= 1;
}

void QOR_AnimatorControl::SetMount(engine::GameObject* go) {
    mountAnimator = GetAnimator(go);
    // The action equals the previous one here, so the sit timer is not touched.
    SetAction(_curAction, _roleState, false, false);
}

void QOR_AnimatorControl::SetWing(engine::GameObject* go) {
    wingAnimator = GetAnimator(go);
    SetAction(_curAction, _roleState, false, false);
}

void QOR_AnimatorControl::SetPlayer(engine::GameObject* go) {
    playerAnimator = GetAnimator(go);
}

// Writes the parameter directly, so roleAction and bodyWrites keep their values. The speed of 0
// holds the pose, and no method of this class raises it again.
void QOR_AnimatorControl::stopAt(std::int32_t hashName, float ntime) {
    engine::Animator* body = playerAnimator.get();
    if (!body) return;
    body->setInteger(kActionParameter, 1);
    body->play(hashName, 0, ntime);
    body->setSpeed(0);
}
