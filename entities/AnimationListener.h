#pragma once

#include "engine/scene/Component.h"

// Component of animated models that takes their animation events. A bundle result switches it
// back on when it hands out a parked copy of the model.
class AnimationListener : public engine::Component {
  public:
    AnimationListener() = default;
    AnimationListener(const AnimationListener&) = default;
    // Defined beside the registration, so that every user links it in.
    ~AnimationListener() override;
};
