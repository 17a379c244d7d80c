#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/motion/Tween.h"
#include "engine/motion/TweenMath.h"
#include "engine/scene/Object.h"

namespace engine {

// A tween of one value reached through a getter and a setter. With an owner it ends quietly once
// the owner is gone (a scene object: destroyed).
template <typename T>
class ValueTween : public Tween {
  public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
               std::weak_ptr<const void> owner = {}, const Object* sceneObject = nullptr)
        : Tween(duration),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          end_(end),
          owner_(std::move(owner)),
          sceneObject_(sceneObject),
          owned_(!owner_.expired()) {}

  protected:
    void begin() override { start_ = getter_(); }
    void apply(float progress) override {
        T value = TweenMath::lerp(start_, end_, progress);
        setter_(snapping() ? TweenMath::snap(value) : value);
    }
    void shiftLoop() override {
        T next = TweenMath::nextEnd(start_, end_);
        start_ = end_;
        end_ = next;
    }
    bool targetAlive() const override {
        if (!owned_) return true;
        auto owner = owner_.lock();
        return owner && !(sceneObject_ && sceneObject_->isDestroyed());
    }

  private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T start_{};
    T end_;
    std::weak_ptr<const void> owner_;
    const Object* sceneObject_;  // read only while owner_ holds it
    bool owned_;
};

}  // namespace engine
