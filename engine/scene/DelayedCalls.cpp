/*
 * Keeps a flat list of calls to make on components by operation name. Adding stores a due time on
 * the clock of Time::time(), cancelling only flags entries, and run, which the main loop calls
 * after resuming routines, makes the due calls and then erases the flagged ones.
 */
#include "engine/scene/DelayedCalls.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/time/Time.h"

namespace engine {

void DelayedCalls::add(Component& owner, std::string operation, double delay, double interval) {
    if (owner.isDestroying() || owner.isDestroyed()) return;
    // The weak pointer tells whether the owner still lives; the raw key is only compared, never
    // followed.
    calls_.push_back({owner.weak_from_this(), &owner, std::move(operation),
                      Time::time() + std::max(delay, 0.0), interval});
}

void DelayedCalls::cancel(const Component* owner, std::string_view operation) {
    for (auto& call : calls_) {
        if (call.key == owner && call.operation == operation) call.cancelled = true;
    }
}

void DelayedCalls::cancelAll(const Component* owner) {
    for (auto& call : calls_) {
        if (call.key == owner) call.cancelled = true;
    }
}

bool DelayedCalls::pending(const Component* owner, std::string_view operation) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& call) {
        return !call.cancelled && call.key == owner && call.operation == operation;
    });
}

void DelayedCalls::run(double now) {
    // By index and by copy: a call may add, cancel or destroy while it runs.
    std::size_t count = calls_.size();
    // The count is taken beforehand, so a call added by an operation waits for the next run, even
    // with zero delay.
    for (std::size_t i = 0; i < count; ++i) {
        // The tolerance keeps sums of frame deltas from missing a due time by a rounding error.
        if (calls_[i].cancelled || calls_[i].due > now + 1e-9) continue;
        auto owner = std::static_pointer_cast<Component>(calls_[i].owner.lock());
        if (!owner || owner->isDestroyed()) {
            calls_[i].cancelled = true;
            continue;
        }
        if (owner->isDestroying()) continue;
        std::string operation = calls_[i].operation;
        if (calls_[i].interval > 0) {
            // Advances from the old due time, not from now: due 1.0 at interval 0.5, run at 1.2,
            // is next due at 1.5.
            calls_[i].due += calls_[i].interval;
        } else {
            // Flagged before the call, so an operation that adds itself again keeps its new entry.
            calls_[i].cancelled = true;
        }
        if (!owner->callOperation(operation)) {
            Log::warning("delayed call dropped: " + owner->name() + " has no operation " +
                         operation);
            cancel(owner.get(), operation);
        }
    }
    std::erase_if(calls_, [](const Call& call) { return call.cancelled; });
}

}  // namespace engine
