#pragma once

#include <cstdint>

#include "engine/motion/Animator.h"
#include "engine/motion/AnimatorStateInfo.h"
#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
}

class ThingPlayer;

// Drives a displayed entity's body animation through its integer parameter "action": a
// requested action and the ride state give one combined value, written only when it changes
// (or when forced), with the mount and the wing kept in step.
class QOR_AnimatorControl {
  public:
    static constexpr const char* kActionParameter = "action";

    QOR_AnimatorControl(engine::GameObject* body, ThingPlayer& player);

    // The object's state machine with its root motion off; null for none.
    static engine::Animator* GetAnimator(engine::GameObject* go);

    void SetAction(std::int32_t action, std::int32_t roleState, bool isForce, bool resetAct);
    void SetActionState(std::int32_t value, bool resetAct);
    std::int32_t GetPlayerAction() const;
    engine::AnimatorStateInfo getPlayerAnimState() const;
    // True without a body state machine.
    bool iaActionEnd() const;
    void SetMount(engine::GameObject* go);
    void SetWing(engine::GameObject* go);
    void SetPlayer(engine::GameObject* go);
    void removeMount() { mountAnimator = nullptr; }
    void removeWing() { wingAnimator = nullptr; }
    // Freezes the body in the state of that hash at that normalised time.
    void stopAt(std::int32_t hashName, float ntime);

    std::int32_t _curAction = 0;
    ThingPlayer& _p;
    std::int32_t _roleState = 0;
    std::int32_t mountAction = -1;
    engine::Ref<engine::Animator> mountAnimator;
    engine::Ref<engine::Animator> playerAnimator;
    std::int32_t roleAction = -1;
    std::int32_t wingAction = -1;
    engine::Ref<engine::Animator> wingAnimator;
    // Values written to the body's state machine, for diagnostics.
    std::int64_t bodyWrites = 0;

  private:
    std::int32_t combined(std::int32_t action, std::int32_t roleState);
    void followSitTimer(std::int32_t previous, std::int32_t action);
};
