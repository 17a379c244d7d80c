#pragma once

#include "engine/motion/StateBehaviour.h"

// On the "idle2" state: once its clip has played, the body goes back to standing.
class Hero2Idle : public engine::StateBehaviour {
  public:
    void onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info,
                       int layer) override;
    // Makes the class known by name to the state machines.
    static void registerClass();

    // Shared by StopIdle2.
    static void backToStand(engine::Animator& animator, const engine::AnimatorStateInfo& info);
};
