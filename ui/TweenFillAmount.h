#pragma once

#include "engine/scene/Component.h"

// Rolls the fill amount of the image on its object from one value to another, linearly over
// `duration` seconds of game time.
class TweenFillAmount : public engine::Component {
  public:
    TweenFillAmount() = default;
    TweenFillAmount(const TweenFillAmount&) = default;
    ~TweenFillAmount() override;

    // Starts again from `from`.
    void DoRollFillAmount(float from, float to);
    bool isRolling() const { return rolling_; }

    float duration = 1;

  protected:
    void Update() override;

  private:
    void apply(float amount);

    float from_ = 1;
    float to_ = 1;
    float elapsed_ = 0;
    bool rolling_ = false;
};
