#pragma once

#include <cstdint>
#include <functional>

#include "engine/motion/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
}

// Lets the scripts and clip events switch the action of a model that is no entity.
class AnimatorAutoSwitch : public engine::Component {
  public:
    using OnSwitchCallBack = std::function<void(engine::GameObject*, std::int32_t)>;

    AnimatorAutoSwitch() = default;
    AnimatorAutoSwitch(const AnimatorAutoSwitch&) = default;
    ~AnimatorAutoSwitch() override;

    void SwitchState(std::int32_t state);

    engine::Ref<engine::Animator> ani;
    OnSwitchCallBack onSwitchStateCallBack;

  protected:
    void Awake() override;
};
