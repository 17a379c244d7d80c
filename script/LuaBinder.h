#pragma once

#include <span>
#include <string_view>

namespace engine {
class LuaBinder;
}

// The classes, callback types and lazily loaded types that scripts see, registered with each new
// script state before any script runs.
class LuaBinder {
  public:
    struct Lazy {
        std::string_view requireName;
        std::string_view type;
    };

    // Registers the lists below in their order, the lazy types into the preload table, then logs
    // how long that took. A type missing from the registry is logged and skipped.
    static void Bind(engine::LuaBinder& binder);

    // By registered qualified name, in registration order.
    static std::span<const std::string_view> ClientClasses();
    static std::span<const std::string_view> EngineClasses();
    static std::span<const std::string_view> TweenClasses();
    static std::span<const std::string_view> GeneralCallbacks();
    static std::span<const std::string_view> ClientCallbacks();
    static std::span<const Lazy> LazyTypes();
};
