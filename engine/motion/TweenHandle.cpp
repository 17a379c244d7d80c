/*
 * Lets callers set up and stop a tween without keeping it alive. The setters and kill() go through
 * live(), so on a tween that has ended or been destroyed they do nothing, and a chain of setters
 * still works because each returns the handle.
 */
#include "engine/motion/TweenHandle.h"

#include <algorithm>

namespace engine {

// The returned pointer shares ownership, so the tween outlasts the call even if a callback drops
// it elsewhere.
std::shared_ptr<Tween> TweenHandle::live() const {
    auto tween = tween_.lock();
    return tween && !tween->isKilled() ? tween : nullptr;
}

TweenHandle& TweenHandle::setEase(Ease ease) {
    if (auto t = live()) t->ease_ = ease;
    return *this;
}
TweenHandle& TweenHandle::setDelay(float seconds) {
    // Replaces whatever is left of the delay rather than adding to it.
    if (auto t = live()) t->delay_ = std::max(0.0f, seconds);
    return *this;
}
TweenHandle& TweenHandle::setLoops(int loops, LoopType type) {
    if (auto t = live()) {
        // Any negative count is stored as -1, for ever, and 0 becomes a single loop.
        t->loops_ = loops < 0 ? -1 : std::max(1, loops);
        t->loopType_ = type;
    }
    return *this;
}
TweenHandle& TweenHandle::setSnapping(bool snapping) {
    if (auto t = live()) t->snapping_ = snapping;
    return *this;
}
TweenHandle& TweenHandle::setUnscaledTime(bool unscaled) {
    if (auto t = live()) t->unscaled_ = unscaled;
    return *this;
}
TweenHandle& TweenHandle::setTarget(const void* target) {
    if (auto t = live()) t->target_ = target;
    return *this;
}
TweenHandle& TweenHandle::onUpdate(std::function<void()> callback) {
    if (auto t = live()) t->onUpdate_ = std::move(callback);
    return *this;
}
TweenHandle& TweenHandle::onComplete(std::function<void()> callback) {
    if (auto t = live()) t->onComplete_ = std::move(callback);
    return *this;
}

std::shared_ptr<Tweener> TweenHandle::tweener() const {
    return std::dynamic_pointer_cast<Tweener>(live());
}

bool TweenHandle::isActive() const {
    return live() != nullptr;
}

void TweenHandle::kill(bool complete) {
    auto t = live();
    if (!t) return;
    if (complete) {
        // Writes the end value and runs the callbacks, while a plain kill leaves the value where
        // it is.
        t->complete();
    } else {
        t->kill();
    }
}

}  // namespace engine
