/*
 * Sets the action parameter back to 0 after "idle2" has played through. backToStand holds the
 * rule, so that another behaviour can apply it too.
 */
#include "entities/core/Hero2Idle.h"

#include "engine/motion/Animator.h"
#include "entities/core/QOR_AnimatorControl.h"

void Hero2Idle::registerClass() {
    engine::StateBehaviour::registerClass<Hero2Idle>("Hero2Idle");
}

void Hero2Idle::backToStand(engine::Animator& animator, const engine::AnimatorStateInfo& info) {
    // A normalizedTime of 1 is one full pass of the clip.
    if (info.normalizedTime >= 1 && info.isName("idle2")) {
        animator.setInteger(QOR_AnimatorControl::kActionParameter, 0);
    }
}

void Hero2Idle::onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info,
                              int) {
    backToStand(animator, info);
}
