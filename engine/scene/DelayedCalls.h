#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Object;

// Calls of a component's operation by name after a delay, once or at an interval, on scaled time.
class DelayedCalls {
  public:
    void add(Component& owner, std::string operation, double delay, double interval);
    void cancel(const Component* owner, std::string_view operation);
    void cancelAll(const Component* owner);
    bool pending(const Component* owner, std::string_view operation) const;
    // Makes the calls that are due by `now`, each at most once.
    void run(double now);
    void clear() { calls_.clear(); }

  private:
    struct Call {
        std::weak_ptr<Object> owner;
        const Component* key;
        std::string operation;
        double due;
        double interval;
        bool cancelled = false;
    };

    std::vector<Call> calls_;
};

}  // namespace engine
