#pragma once

#include "engine/motion/StateBehaviour.h"

// The models' other name for Hero2Idle's rule.
class StopIdle2 : public engine::StateBehaviour {
  public:
    void onStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info,
                       int layer) override;
    // Makes the class known by name to the state machines.
    static void registerClass();
};
