#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <typeinfo>

#include "engine/core/Delegate.h"
#include "engine/reflect/Value.h"

// The string-keyed event bus of native code, and the road of events to the scripts.
// Main thread only.
class MsgUtil {
  public:
    // A listener takes one untyped argument, empty when the event carries none.
    using funcDelegate = engine::Delegate<void(const std::any&)>;

    struct MsgStruct {
        funcDelegate func;
        std::int32_t key = 0;
    };

    // Calls a script function by global name with the given arguments; installed by the script
    // host while a script machine lives.
    using ScriptCall =
        std::function<void(std::string_view function, const engine::Value::Array& args)>;

    // Registers the listener for the name, or returns the key it already has there. Keys are
    // unique across names and never reused.
    static std::int32_t addEventListener(std::string_view name, const funcDelegate& func);

    // Calls the listeners of the name in registration order over the live list: a listener
    // added meanwhile is called in this walk, one removed before it is reached is not, and
    // removing one at or before the current place skips the next once. Each listener runs
    // where it is stored, not on a copy.
    static void callFunc(std::string_view name);
    static void callFunc(std::string_view name, const std::any& arg);

    static void removeEventListener(std::string_view name);
    static void removeEventListener(std::string_view name, const funcDelegate& func);
    static void removeEventListener(std::string_view name, std::int32_t key);
    // Forgets every listener; the key counter goes on.
    static void removeAllEventListener();

    // Calls the script function "CS2LuaEvent" with the values, the event name first; dropped
    // while no script machine lives.
    static void dispatchToLua(const engine::Value::Array& values);

    // Reads nothing.
    static std::any unSerialize(std::span<const std::uint8_t> bytes, const std::type_info& type);

    // An empty call means no script machine.
    static void setScriptCall(ScriptCall call);

    // Back to a fresh start-up state (tests): no listeners, keys from 0, no script machine.
    static void reset();
};
