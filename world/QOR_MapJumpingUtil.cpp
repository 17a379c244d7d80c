/*
 * Runs the landing from the frame timer: landToMap stores the completion and the start time, puts
 * the hero in its falling state and registers a tick, and onEnterFrame then places the hero by the
 * time elapsed. The tick is removed before the completion is called, whether the fall ran its
 * length or the hero was lost. The timer entry is bound to this instance, so reset disposes of it
 * before destroying the instance.
 */
#include "world/QOR_MapJumpingUtil.h"

#include <memory>
#include <utility>

#include "combat/effects/QOR_ResidueShadowManager.h"
#include "core/GlobalVar.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/CommonConfig.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/records/RoleData.h"

namespace {

std::unique_ptr<QOR_MapJumpingUtil>& instanceSlot() {
    static std::unique_ptr<QOR_MapJumpingUtil> slot;
    return slot;
}

QOR_FrameTimer& timer() {
    return *QOR_FrameTimerManager::getInstance("default");
}

float now() {
    return static_cast<float>(engine::Time::time());
}

}  // namespace

QOR_MapJumpingUtil& QOR_MapJumpingUtil::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_unique<QOR_MapJumpingUtil>();
    return *slot;
}

void QOR_MapJumpingUtil::reset() {
    if (auto& slot = instanceSlot()) slot->dispose();
    instanceSlot().reset();
}

void QOR_MapJumpingUtil::landToMap(VoidCallback cb) {
    type = 2;
    landCallback = std::move(cb);
    startTime = now();
    RolePlayer* hero = RolePlayer::hero();
    // Without a hero nothing falls, but the scene entry must still complete.
    if (!hero || !hero->data()) {
        engine::Log::warning("landing descent without a hero: landed at once");
        complete();
        return;
    }
    if (const auto& record = PlayerData::getInstance().data()) lastState = record->state();
    hero->jumpingToMap = true;
    hero->setState(UserPlayer::State::Fight, 1, false);
    // The block is set for 1.25 s against a fall of 0.75 s, so it does not run out in the air; the
    // last frame lifts it early.
    hero->actionControl.setActionState(kBlockedSlot, false, false, false, false, false, false,
                                       kBlockedTime);
    timer().add(kTimerName, 1, 0, tick());
    QOR_ResidueShadowManager::getInstance().addResidueShadow(
        hero->data()->roleId, CommonConfig::getResidueShadowTime() / 2);
}

bool QOR_MapJumpingUtil::descending() {
    // tick() builds a new delegate on each call, so this lookup and the removal in dispose rely on
    // delegates for the same instance and method comparing equal.
    return timer().hasFunction(tick());
}

void QOR_MapJumpingUtil::onEnterFrame() {
    RolePlayer* hero = RolePlayer::hero();
    if (!hero || !hero->data()) {
        engine::Log::warning("landing descent lost its hero: landed at once");
        dispose();
        complete();
        return;
    }
    const float elapsed = now() - startTime;
    if (elapsed <= JUMP_TIME) {
        hero->showHideWing(false);
        hero->showHideEffect(kWingEffect, false);
        hero->setState(UserPlayer::State::Fight, 1, false);
        hero->forceUpdate(kFallAction, false, -1, 0, false);
        // Falls linearly with time: 5 at the start, 2.5 after 0.375 s and 0 at exactly 0.75 s,
        // which still takes this branch.
        hero->setHeightPos((JUMP_TIME - elapsed) * JUMP_HEIGHT / JUMP_TIME);
        return;
    }
    // Must come before complete(): a completion that starts another descent would otherwise have
    // its new tick removed here.
    dispose();
    QOR_ResidueShadowManager::getInstance().removeResidueShadow(hero->data()->roleId);
    hero->jumpingToMap = false;
    hero->showHideWing(true);
    hero->showHideEffect(kWingEffect, true);
    hero->actionControl.disableActionState(kBlockedSlot);
    hero->forceUpdate(0, false, -1, 0, false);
    complete();
}

void QOR_MapJumpingUtil::complete() {
    // The completion is moved out and the field cleared before the call, so a completion that
    // calls landToMap again does not have its new callback wiped.
    VoidCallback done = std::move(landCallback);
    landCallback = {};
    if (done) done();
}

void QOR_MapJumpingUtil::dispose() {
    timer().remove(tick());
}
