/*
 * Drives an image's fill amount from one value to another, and can take either end from the amount
 * it last set.
 */
#pragma once

#include "engine/motion/TweenComponent.h"
#include "engine/scene/Ref.h"

namespace engine {
class Image;
}

// Rolls the fill amount of the object's image.
class TweenFillAmount : public engine::TweenComponent {
  public:
    float from = 1;
    float to = 100;

    float value();
    void value(float amount);
    void DoRollFillAmount(float start, float end);
    static TweenFillAmount* Begin(engine::GameObject* go, float duration, float destval);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

  protected:
    void OnUpdate(float factor, bool isFinished) override;

  private:
    void Cache();

    // Set even when no image is found, so an image added later is not picked up.
    bool mCached = false;
    float mCurValue = 0;
    engine::Ref<engine::Image> mSrValue;
};
