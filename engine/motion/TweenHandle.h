#pragma once

#include <functional>
#include <memory>

#include "engine/motion/Tweener.h"

namespace engine {

// A caller's hold on a tween. The settings chain (Tweens::move(...).setEase(...).setDelay(...));
// once the tween has ended every call does nothing.
class TweenHandle {
  public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> tween) : tween_(std::move(tween)) {}

    TweenHandle& setEase(Ease ease);
    TweenHandle& setDelay(float seconds);
    // -1 loops for ever.
    TweenHandle& setLoops(int loops, LoopType type = LoopType::Restart);
    // Values rounded to whole numbers.
    TweenHandle& setSnapping(bool snapping = true);
    // Steps on unscaled time: it keeps moving while the game is paused.
    TweenHandle& setUnscaledTime(bool unscaled = true);
    // What Tweens::kill finds it by (transform tweens have their transform already).
    TweenHandle& setTarget(const void* target);
    // After each step that moved the value.
    TweenHandle& onUpdate(std::function<void()> callback);
    // Once, when the last loop ends or the tween is completed by a kill.
    TweenHandle& onComplete(std::function<void()> callback);

    bool isActive() const;
    // The tween while it runs, else null.
    std::shared_ptr<Tween> tween() const { return live(); }
    // The tween as a tweener of one value; null for sequences, shakes and ended tweens.
    std::shared_ptr<Tweener> tweener() const;
    // Ends the tween, at its end value (completion callback included) when complete is set.
    void kill(bool complete = false);

  private:
    std::shared_ptr<Tween> live() const;

    std::weak_ptr<Tween> tween_;
};

}  // namespace engine
