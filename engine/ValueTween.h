#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/TweenMath.h"

namespace engine {

// A tween of one value reached through a getter and a setter. With an owner object it ends
// quietly once that object is destroyed.
template <typename T>
class ValueTween : public Tween {
  public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
               std::weak_ptr<Object> owner = {})
        : Tween(duration),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          end_(end),
          owner_(std::move(owner)),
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
        return owner && !owner->isDestroyed();
    }

  private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T start_{};
    T end_;
    std::weak_ptr<Object> owner_;
    bool owned_;
};

}  // namespace engine
