/*
 * Registers a second behaviour name for the state machines and hands its state updates to
 * Hero2Idle's shared check.
 */
#include "entities/core/StopIdle2.h"

#include "entities/core/Hero2Idle.h"

void StopIdle2::registerClass() {
    engine::StateBehaviour::registerClass<StopIdle2>("StopIdle2");
}

void StopIdle2::onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info,
                              int) {
    Hero2Idle::backToStand(animator, info);
}
