#pragma once

#include <functional>
#include <memory>

#include "engine/motion/Easing.h"
#include "engine/motion/TweenBase.h"

namespace engine {

enum class LoopType {
    Restart,      // every loop runs from the start value again
    Yoyo,         // every other loop runs backwards
    Incremental,  // every loop goes on from where the last one ended
};

// One running animation of a value, stepped by TweenManager. Start values are taken when the
// delay is over; a killed tween never touches its value again. Tweens are made by Tweens and
// reached through TweenHandle.
class Tween : public TweenBase {
  public:
    virtual ~Tween() = default;

    float duration() const { return duration_; }
    // What kill-by-target finds; null when the tween has no target.
    const void* target() const { return target_; }
    bool isKilled() const { return killed_; }
    bool isComplete() const { return complete_; }
    bool usesUnscaledTime() const { return unscaled_; }
    // Loops run so far; -1 loops means for ever.
    int completedLoops() const { return completedLoops_; }

    // Advances by seconds; ends in completion or keeps running.
    void step(float seconds);
    // Jumps to the end value of the last loop, calls the completion callback and ends.
    void complete();
    virtual void kill() { killed_ = true; }
    // Seconds of the whole run: delay and loops; infinite loops count once.
    float fullDuration() const;

  protected:
    explicit Tween(float duration);

    // Takes the start value from the target.
    virtual void begin() = 0;
    // Writes the value at eased progress (0 start, 1 end of a loop).
    virtual void apply(float progress) = 0;
    // An incremental loop ended: the next one starts where this one ended.
    virtual void shiftLoop() {}
    // False once the target is gone; the tween then ends without touching anything.
    virtual bool targetAlive() const { return true; }

    bool snapping() const { return snapping_; }
    bool started() const { return started_; }
    void setDuration(float seconds);
    // Back to the start of the first loop; the start values stay.
    void rewind();

  private:
    friend class TweenHandle;
    friend class Tweens;
    friend class Sequence;

    // Puts a tween that a sequence drives at `elapsed` seconds of its run (delay included):
    // applies the value there and calls the completion callback on reaching the end. Returns
    // false while the delay has not run out.
    bool goTo(float elapsed);

    void applyAt(float loopPosition);
    bool lastLoop() const { return loops_ >= 0 && completedLoops_ + 1 >= loops_; }

    float duration_;
    float delay_ = 0;
    float position_ = 0;  // seconds into the current loop
    int loops_ = 1;
    int completedLoops_ = 0;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    bool snapping_ = false;
    bool unscaled_ = false;
    bool started_ = false;
    bool killed_ = false;
    bool complete_ = false;
    const void* target_ = nullptr;
    std::function<void()> onUpdate_;
    std::function<void()> onComplete_;
};

}  // namespace engine
