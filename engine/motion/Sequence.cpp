/*
 * Lays tweens and callbacks out on one timeline and plays the whole as a single tween. A tween put
 * in passes through adopt(), which takes it off the runner, and then place(), which records its
 * start and stretches the duration. While playing, the base class works out loop and progress and
 * calls apply(), which turns them into a time for moveTo(). That poses the nested tweens with
 * goTo() and, going forwards, runs the callbacks between the last time and the new one.
 */
#include "engine/motion/Sequence.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/motion/Tweens.h"

namespace engine {

Sequence::Sequence() : Tween(0) {
    // The base class eases with OutQuad unless told otherwise, which would bend the time of
    // everything inside.
    ease_ = Ease::Linear;
}

bool Sequence::adopt(const TweenHandle& handle, std::shared_ptr<Tween>& out) const {
    if (handle.tween().get() == this) {
        Log::error("sequence refused: a sequence cannot hold itself");
        return false;
    }
    out = Tweens::detach(handle);
    if (!out) return false;
    if (out->loops_ < 0) out->loops_ = 1;
    return true;
}

void Sequence::place(Item item) {
    float end = item.at;
    if (item.tween) {
        end += item.tween->fullDuration();
        item.tween->sequencedPosition_ = item.at;
        item.tween->sequencedEndPosition_ = end;
    }
    lastPlacedAt_ = item.at;
    // An item that ends inside the present length leaves it alone: in a 3 second sequence, a 1
    // second tween at 1.5 ends at 2.5 and the duration stays 3.
    setDuration(std::max(duration(), end));
    items_.push_back(std::move(item));
}

void Sequence::shift(float seconds) {
    for (Item& item : items_) {
        item.at += seconds;
        if (item.tween) {
            item.tween->sequencedPosition_ += seconds;
            item.tween->sequencedEndPosition_ += seconds;
        }
    }
    setDuration(duration() + seconds);
}

Sequence& Sequence::append(const TweenHandle& tween) {
    return insert(duration(), tween);
}

Sequence& Sequence::prepend(const TweenHandle& tween) {
    std::shared_ptr<Tween> adopted;
    if (!adopt(tween, adopted)) return *this;
    // Room is made first, so the new tween can sit at 0 without overlapping the rest. The length
    // includes its delay and loops.
    shift(adopted->fullDuration());
    place({std::move(adopted), {}, 0});
    return *this;
}

Sequence& Sequence::join(const TweenHandle& tween) {
    return insert(lastPlacedAt_, tween);
}

Sequence& Sequence::insert(float at, const TweenHandle& tween) {
    std::shared_ptr<Tween> adopted;
    if (adopt(tween, adopted)) place({std::move(adopted), {}, std::max(0.0f, at)});
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    // A gap is not stored as an item: only the duration grows, and the next append starts after
    // it.
    setDuration(duration() + std::max(0.0f, seconds));
    return *this;
}

Sequence& Sequence::prependInterval(float seconds) {
    shift(std::max(0.0f, seconds));
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> callback) {
    return insertCallback(duration(), std::move(callback));
}

Sequence& Sequence::prependCallback(std::function<void()> callback) {
    place({nullptr, std::move(callback), 0});
    return *this;
}

Sequence& Sequence::insertCallback(float at, std::function<void()> callback) {
    place({nullptr, std::move(callback), std::max(0.0f, at)});
    return *this;
}

void Sequence::kill() {
    for (const Item& item : items_) {
        if (item.tween) item.tween->kill();
    }
    Tween::kill();
}

void Sequence::runCallbacks(float from, float to) {
    // A callback may add to the sequence: index, and only the items there now.
    std::size_t count = items_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The start is left out and the end included, so a callback at 2.0 runs on the step that
        // reaches 2.0 and not on the one that leaves it.
        if (!items_[i].callback || items_[i].at <= from || items_[i].at > to) continue;
        // Held by a copy: the vector may grow while it runs.
        auto callback = items_[i].callback;
        callback();
    }
}

void Sequence::apply(float progress) {
    if (completedLoops() != lastLoop_) {
        // The last pass ends first: its tweens at their ends, its callbacks run.
        moveTo(lastForward_ ? duration() : 0, lastForward_);
        lastLoop_ = completedLoops();
        // Below any item's time, so callbacks at 0 run in the new pass too. In a 2 second sequence
        // going from 1.9 to 0.1 of the next loop, the old pass covers 1.9 to 2 and the new one 0
        // to 0.1.
        lastTime_ = -1;
    }
    // Odd yoyo passes run backwards. The base class has already reversed progress, so the flag
    // only decides whether callbacks run.
    bool forward = !(loopType_ == LoopType::Yoyo && completedLoops() % 2 == 1);
    moveTo(progress * duration(), forward);
    lastForward_ = forward;
}

void Sequence::moveTo(float time, bool forward) {
    // Their callbacks may add to the sequence: index, and only the items there now.
    std::size_t count = items_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Tween and time are copied out because goTo() can run callbacks that grow the vector,
        // which would leave a reference to the item dangling.
        std::shared_ptr<Tween> tween = items_[i].tween;
        float at = items_[i].at;
        // A tween not reached yet takes its start values when it is.
        if (tween && (time >= at || tween->started())) tween->goTo(std::max(0.0f, time - at));
    }
    if (forward) runCallbacks(lastTime_, time);
    lastTime_ = time;
}

}  // namespace engine
