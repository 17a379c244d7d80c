#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace engine {

// Base of components that animate one value of their object: each frame, once started, the
// elapsed time after the start delay becomes a factor from 0 to 1 by the duration and the play
// style, the method shapes it, and OnUpdate writes the value. A play-once tween that reaches its
// end disables itself and runs its finish callbacks.
class TweenComponent : public Component {
  public:
    enum class Style { Once, Loop, PingPong };
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut, Curve };

    float duration = 1;
    float startDelay = 0;
    Style style = Style::Once;
    Method method = Method::Linear;
    // Used with Method::Curve: maps the factor (0..1) to the applied one.
    std::function<float(float)> curve;
    bool ignoreTimeScale = false;
    std::vector<std::function<void()>> onFinished;

    // The factor before shaping: 0 at the start, 1 at the end.
    float factor() const { return factor_; }
    bool playsForward() const { return direction_ > 0; }

    // Shapes the factor and calls OnUpdate at once.
    void Sample(float factor, bool isFinished);
    // Back to the start of the current direction, which is sampled at once.
    void ResetToBeginning();
    // Enables the tween in that direction and runs one step at once.
    void Play(bool forward = true);

    // The object's tween of type T (added when it has none), rewound, with that duration and
    // started; the caller sets the values.
    template <typename T>
    static T* Begin(GameObject* object, float duration);

    virtual void SetStartToCurrentValue() {}
    virtual void SetEndToCurrentValue() {}

  protected:
    TweenComponent() = default;
    TweenComponent(const TweenComponent& other)
        : Component(other),
          duration(other.duration),
          startDelay(other.startDelay),
          style(other.style),
          method(other.method),
          curve(other.curve),
          ignoreTimeScale(other.ignoreTimeScale) {}

    virtual void OnUpdate(float factor, bool isFinished) = 0;
    void Update() override;

  private:
    void step(float seconds);
    void rewind();

    float factor_ = 0;
    float direction_ = 1;
    bool started_ = false;
    float delayLeft_ = 0;
};

template <typename T>
T* TweenComponent::Begin(GameObject* object, float duration) {
    if (!object) return nullptr;
    T* tween = object->getComponent<T>();
    if (!tween) tween = object->addComponent<T>();
    if (!tween) return nullptr;
    TweenComponent* base = tween;
    base->rewind();
    base->duration = duration;
    base->factor_ = 0;
    base->direction_ = 1;
    base->style = Style::Once;
    base->setEnabled(true);
    return tween;
}

}  // namespace engine
