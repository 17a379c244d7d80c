#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/motion/Tween.h"
#include "engine/motion/TweenHandle.h"

namespace engine {

// A tween made of tweens and callbacks placed on one timeline. The tweens put in leave the
// tween runner: the sequence drives them, and its own settings (delay, loops, ease, callbacks)
// apply to the whole. A nested tween that loops for ever runs once. Callbacks run when the
// timeline passes them going forwards. Made by Tweens::sequence.
class Sequence : public Tween {
  public:
    Sequence();

    // After everything in the sequence so far.
    Sequence& append(const TweenHandle& tween);
    // Before everything, which moves back by the tween's length.
    Sequence& prepend(const TweenHandle& tween);
    // Beside the tween appended or prepended last, starting with it.
    Sequence& join(const TweenHandle& tween);
    // At a time from the start, overlapping what is there.
    Sequence& insert(float at, const TweenHandle& tween);
    Sequence& appendInterval(float seconds);
    Sequence& prependInterval(float seconds);
    Sequence& appendCallback(std::function<void()> callback);
    Sequence& prependCallback(std::function<void()> callback);
    Sequence& insertCallback(float at, std::function<void()> callback);

    void kill() override;

  protected:
    void begin() override {}
    void apply(float progress) override;

  private:
    struct Item {
        std::shared_ptr<Tween> tween;
        std::function<void()> callback;
        float at = 0;
    };

    // Takes the tween off the runner; false (logged) when it is not a free running tween.
    bool adopt(const TweenHandle& handle, std::shared_ptr<Tween>& out) const;
    void place(Item item);
    // Moves everything later to make room at the start.
    void shift(float seconds);
    void runCallbacks(float from, float to);
    // The tweens at `time` of the current pass; going forwards, the callbacks passed run.
    void moveTo(float time, bool forward);

    std::vector<Item> items_;
    float lastPlacedAt_ = 0;
    float lastTime_ = -1;
    int lastLoop_ = 0;
    bool lastForward_ = true;
};

}  // namespace engine
