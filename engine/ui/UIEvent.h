#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Log.h"

namespace engine {

// An event of a control with any number of listeners, called in the order they were added.
// A listener added twice is called twice; removing takes every copy.
template <typename... Args>
class UIEvent {
  public:
    using Listener = Delegate<void(Args...)>;

    void addListener(Listener listener) {
        if (listener) listeners_.push_back(std::move(listener));
    }
    void removeListener(const Listener& listener) { std::erase(listeners_, listener); }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    void invoke(Args... args) const {
        // A listener may change the list.
        std::vector<Listener> snapshot = listeners_;
        for (const auto& listener : snapshot) {
            Log::contained([&] { listener(args...); }, [] { return "event listener"; });
        }
    }

  private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
