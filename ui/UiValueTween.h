#pragma once

#include "engine/motion/TweenComponent.h"

// Begins the object's tween of type T towards `target` from the value it has now; a duration
// of zero or less lands on the target at once and leaves the tween disabled.
template <typename T, typename V>
T* beginValueTween(engine::GameObject* go, float duration, V target) {
    T* tween = engine::TweenComponent::Begin<T>(go, duration);
    if (!tween) return nullptr;
    tween->from = tween->value();
    tween->to = target;
    if (duration <= 0) {
        tween->Sample(1, true);
        tween->setEnabled(false);
    }
    return tween;
}
