#pragma once

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/motion/TweenComponent.h"

namespace engine {
class RectTransform;
}

// Grows or shrinks the object's UI rectangle about its pivot.
class TweenResize : public engine::TweenComponent {
  public:
    engine::Vector2 from{1, 1};
    engine::Vector2 to{1, 1};

    engine::RectTransform* cachedTransform();
    engine::Vector2 value();
    void value(engine::Vector2 size);
    engine::Vector2 size() { return value(); }
    void size(engine::Vector2 s) { value(s); }
    void TweenTo(engine::Vector2 totarget);
    void SetCurrentValueToStart() { value(from); }
    void SetCurrentValueToEnd() { value(to); }
    static TweenResize* Begin(engine::GameObject* go, float duration, engine::Vector3 scale);

    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

  protected:
    void OnUpdate(float factor, bool isFinished) override;

  private:
    engine::RectTransform* mTrans = nullptr;
};
