/*
 * Runs a tween's clock through delay, loops, easing and completion. step() adds frame time, while
 * goTo() jumps to an elapsed time chosen by a sequence; both call begin() once, after the delay,
 * and write the value through applyAt(). Reaching the end in step() goes through complete(), which
 * also kills the tween, but goTo() leaves it alive so that a sequence can play it again.
 */
#include "engine/motion/Tween.h"

#include <algorithm>

namespace engine {

Tween::Tween(float duration) : duration_(std::max(0.0f, duration)) {}

void Tween::step(float seconds) {
    if (killed_) return;
    if (!targetAlive()) {
        killed_ = true;
        return;
    }
    if (delay_ > 0) {
        delay_ -= seconds;
        if (delay_ > 0) return;
        // The part of the step beyond the delay counts as play: a delay of 0.1 and a step of 0.25
        // leave 0.15 seconds.
        seconds = -delay_;
        delay_ = 0;
    }
    if (!started_) {
        started_ = true;
        begin();
    }
    position_ += seconds;
    // One long step can cross several loops: 2.5 seconds into three 1 second loops leaves two
    // completed and position 0.5. The last loop is held back so that complete() ends it.
    while (duration_ > 0 && position_ >= duration_ && !lastLoop()) {
        position_ -= duration_;
        ++completedLoops_;
        if (loopType_ == LoopType::Incremental) shiftLoop();
    }
    if (duration_ <= 0 || position_ >= duration_) {
        complete();
        return;
    }
    applyAt(position_);
    if (onUpdate_) onUpdate_();
}

void Tween::complete() {
    if (killed_) return;
    if (!targetAlive()) {
        killed_ = true;
        return;
    }
    if (!started_) {
        started_ = true;
        begin();
    }
    // Jump over the loops still to run; infinite loops end on the loop they are in.
    if (loops_ > 0) {
        for (; completedLoops_ + 1 < loops_; ++completedLoops_) {
            if (loopType_ == LoopType::Incremental) shiftLoop();
        }
    }
    applyAt(duration_);
    if (onUpdate_) onUpdate_();
    complete_ = true;
    // Set before the callback, so a call to complete() from inside it returns at once.
    killed_ = true;
    if (onComplete_) onComplete_();
}

float Tween::fullDuration() const {
    return delay_ + duration_ * static_cast<float>(std::max(1, loops_));
}

void Tween::setDuration(float seconds) {
    duration_ = std::max(0.0f, seconds);
}

void Tween::rewind() {
    position_ = 0;
    completedLoops_ = 0;
    complete_ = false;
}

bool Tween::goTo(float elapsed) {
    if (killed_) return false;
    if (!targetAlive()) {
        killed_ = true;
        return false;
    }
    float t = elapsed - delay_;
    if (t < 0) return false;
    if (!started_) {
        started_ = true;
        begin();
    }
    int loops = std::max(1, loops_);
    // With no duration all loops count as done. With a delay of 0.5 and two 1 second loops,
    // elapsed 2 gives t 1.5, loop 1 and position 0.5.
    int loop = duration_ > 0 ? static_cast<int>(t / duration_) : loops;
    float position = duration_ > 0 ? t - static_cast<float>(loop) * duration_ : 0;
    bool atEnd = loop >= loops;
    if (atEnd) {
        loop = loops - 1;
        position = duration_;
    }
    for (; completedLoops_ < loop; ++completedLoops_) {
        if (loopType_ == LoopType::Incremental) shiftLoop();
    }
    completedLoops_ = loop;
    position_ = position;
    applyAt(position_);
    if (onUpdate_) onUpdate_();
    // Once per pass: a looping sequence runs it, and its completion, again.
    bool reached = atEnd && !complete_;
    complete_ = atEnd;
    if (reached && onComplete_) onComplete_();
    return true;
}

void Tween::applyAt(float loopPosition) {
    float t = duration_ > 0 ? std::clamp(loopPosition / duration_, 0.0f, 1.0f) : 1.0f;
    // Reversed before easing, so the way back retraces the same values: a quarter into an odd loop
    // equals three quarters into an even one.
    if (loopType_ == LoopType::Yoyo && completedLoops_ % 2 == 1) t = 1 - t;
    apply(Easing::evaluate(ease_, t));
}

}  // namespace engine
