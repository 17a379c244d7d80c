#pragma once

#include <string>

#include "engine/motion/TweenComponent.h"
#include "engine/scene/Ref.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

// Counts a number up or down in the object's text (through sFormat), or moves its slider.
class TweenNumber : public engine::TweenComponent {
  public:
    float from = 1;
    float to = 100;
    std::string sFormat = "{0}";

    float value();
    void value(float number);
    void DoRollNumber(float start, float end);
    static TweenNumber* Begin(engine::GameObject* go, float duration, float destval);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

  protected:
    void OnUpdate(float factor, bool isFinished) override;

  private:
    void Cache();

    bool mCached = false;
    float mCurValue = 0;
    engine::Ref<engine::Text> mSr;
    engine::Ref<engine::Slider> mSlider;
};
