/*
 * Moves one value by reading its start through a getter and writing each blend through a setter.
 * The Tween base drives it through begin, apply, shiftLoop and targetAlive. The change functions
 * of Tweener are defined here because they need the full ValueTween type, whose start and end they
 * write directly.
 */
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/motion/TweenMath.h"
#include "engine/motion/Tweener.h"
#include "engine/scene/Object.h"

namespace engine {

// A tween of one value reached through a getter and a setter. With an owner it ends quietly once
// the owner is gone (a scene object: destroyed).
template <typename T>
class ValueTween : public Tweener {
  public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
               std::weak_ptr<const void> owner = {}, const Object* sceneObject = nullptr)
        : Tweener(duration),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          end_(end),
          owner_(std::move(owner)),
          sceneObject_(sceneObject),
          owned_(!owner_.expired()) {}

  protected:
    void begin() override {
        // Read when the tween begins rather than when it is made, so it starts from the value of
        // that moment. A start set by the caller is kept.
        if (!startGiven_) start_ = getter_();
    }
    void apply(float progress) override {
        T value = TweenMath::lerp(start_, end_, progress);
        setter_(snapping() ? TweenMath::snap(value) : value);
    }
    void shiftLoop() override {
        T next = TweenMath::nextEnd(start_, end_);
        // The next end needs the old start, so it is worked out first: 0 to 10 becomes 10 to 20.
        start_ = end_;
        end_ = next;
    }
    bool targetAlive() const override {
        if (!owned_) return true;
        auto owner = owner_.lock();
        return owner && !(sceneObject_ && sceneObject_->isDestroyed());
    }

  private:
    friend class Tweener;

    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T start_{};
    T end_;
    std::weak_ptr<const void> owner_;
    const Object* sceneObject_;  // read only while owner_ holds it
    // Tells a tween made without an owner from one whose owner has gone, as both leave owner_
    // expired. Declared after owner_, which its initialiser reads.
    bool owned_;
    bool startGiven_ = false;
};

template <typename T>
ValueTween<T>* Tweener::valueTween() {
    auto* typed = dynamic_cast<ValueTween<T>*>(this);
    if (!typed) Log::error("tween refused a change: it moves a value of another type");
    return typed;
}

template <typename T>
bool Tweener::changeEndValue(T end, bool snapStartValue) {
    ValueTween<T>* typed = valueTween<T>();
    if (!typed) return false;
    typed->end_ = end;
    // Before the start there is nothing to read again, as begin will call the getter.
    if (snapStartValue && started()) typed->start_ = typed->getter_();
    if (started()) rewind();
    return true;
}

template <typename T>
bool Tweener::changeStartValue(T start) {
    ValueTween<T>* typed = valueTween<T>();
    if (!typed) return false;
    typed->start_ = start;
    typed->startGiven_ = true;
    if (started()) rewind();
    return true;
}

template <typename T>
bool Tweener::changeValues(T start, T end) {
    ValueTween<T>* typed = valueTween<T>();
    if (!typed) return false;
    // Set before the call below, so that its rewind already runs towards the new end.
    typed->end_ = end;
    return changeStartValue(start);
}

}  // namespace engine
