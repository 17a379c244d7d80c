#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/motion/AnimatorStateInfo.h"

namespace engine {

class Animator;

// Script attached to a state of an animator's machine; each animator has its own instances.
// Classes register by the name that controllers list under "behaviours".
class StateBehaviour {
  public:
    using Factory = std::function<std::unique_ptr<StateBehaviour>()>;

    virtual ~StateBehaviour() = default;
    virtual void onStateEnter(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
    // Once per animator update while the state is current.
    virtual void onStateUpdate(Animator&, const AnimatorStateInfo&, int /*layer*/) {}
    virtual void onStateExit(Animator&, const AnimatorStateInfo&, int /*layer*/) {}

    static void registerClass(std::string name, Factory factory);
    template <typename T>
    static void registerClass(std::string name) {
        registerClass(std::move(name), [] { return std::make_unique<T>(); });
    }
    // Null for names that no class registered.
    static std::unique_ptr<StateBehaviour> create(std::string_view name);
};

}  // namespace engine
