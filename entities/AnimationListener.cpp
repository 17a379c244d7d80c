/*
 * Registers the component under its class name and, in Awake, binds six animation event names to
 * its methods. The attack, enter and exit events go on to the player set by the entity, and Update
 * polls that player's animator for clips that end without an event. With no player set, nothing is
 * forwarded.
 */
#include "entities/AnimationListener.h"

#include "engine/scene/ComponentRegistry.h"
#include "entities/core/QOR_AnimatorControl.h"
#include "entities/core/ThingPlayer.h"

namespace {

// Model templates name it by class.
const engine::ComponentRegistration<AnimationListener> registration(
    engine::ComponentModule::MainGame, "AnimationListener");

}  // namespace

AnimationListener::~AnimationListener() = default;

void AnimationListener::Awake() {
    registerOperation("OnAttack", [this] { OnAttack(); });
    registerOperation("OnIntoAnimation", [this] { OnIntoAnimation(); });
    registerOperation("OnExitAnimation", [this] { OnExitAnimation(); });
    registerOperation("OnCompleteRushing", [this] { OnCompleteRushing(); });
    registerOperation("OnSpecialEventCall", [this] { OnSpecialEventCall(); });
    registerOperation("RushToWait", [this] { RushToWait(); });
}

void AnimationListener::OnAttack() {
    if (player) player->OnAttack();
}

void AnimationListener::OnIntoAnimation() {
    if (player) player->OnIntoAnimation();
}

void AnimationListener::OnExitAnimation() {
    if (player && player->data()) player->OnExitAnimation();
    // Outside the check above, so the exit callback runs even when no player or record is there.
    if (onExitAnimation) onExitAnimation();
}

void AnimationListener::Update() {
    if (!player || !player->data()) return;
    const QOR_AnimatorControl* control = player->animationControl();
    if (control && control->iaActionEnd()) player->OnExitAnimation();
}
