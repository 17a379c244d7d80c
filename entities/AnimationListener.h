#pragma once

#include <functional>

#include "engine/scene/Component.h"

class ThingPlayer;

// Component of animated models that takes their animation events and hands them to the entity
// that shows the model. A bundle result switches it back on when it hands out a parked copy of
// the model.
class AnimationListener : public engine::Component {
  public:
    using VoidCallback = std::function<void()>;

    AnimationListener() = default;
    AnimationListener(const AnimationListener&) = default;
    // Defined beside the registration, so that every user links it in.
    ~AnimationListener() override;

    void OnAttack();
    void OnIntoAnimation();
    void OnExitAnimation();
    // Clips carry these events too; they need a receiver and nothing more.
    void OnCompleteRushing() {}
    void OnSpecialEventCall() {}
    void RushToWait() {}

    VoidCallback onExitAnimation;
    // Set by the entity while it shows the model, cleared when it lets the model go.
    ThingPlayer* player = nullptr;

  protected:
    void Awake() override;
    // The end of a clip that sends no event still ends the entity's action.
    void Update() override;
};
