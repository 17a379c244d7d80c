#pragma once

#include "engine/motion/Tween.h"

namespace engine {

template <typename T>
class ValueTween;

// A tween of one value from a start to an end. Its values can be changed while it runs: a
// tween already under way then starts over from the start value to the end value.
class Tweener : public Tween {
  public:
    // With snapStartValue the start value is taken again from the target. False (logged)
    // when the tween moves a value of another type.
    template <typename T>
    bool changeEndValue(T end, bool snapStartValue = false);
    template <typename T>
    bool changeStartValue(T start);
    template <typename T>
    bool changeValues(T start, T end);

  protected:
    using Tween::Tween;

  private:
    template <typename T>
    ValueTween<T>* valueTween();
};

}  // namespace engine
