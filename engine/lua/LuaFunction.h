#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/lua/LuaRef.h"
#include "engine/reflect/Value.h"

namespace engine {

// A script function kept by native code and called later. After its state is closed a call
// does nothing, returns no results and logs once.
class LuaFunction {
  public:
    LuaFunction() = default;
    explicit LuaFunction(LuaRef ref) : ref_(std::move(ref)) {}

    bool empty() const { return ref_.empty(); }
    bool stateOpen() const { return ref_.stateOpen(); }
    const void* address() const { return ref_.address(); }
    const LuaRef& ref() const { return ref_; }

    // Protected; a script error throws LuaScriptError.
    std::vector<Value> call(std::span<const Value> args) const;
    // The same with `self` passed first (callbacks made from a function and a table).
    std::vector<Value> callWithSelf(const LuaRef* self, std::span<const Value> args) const;

  private:
    LuaRef ref_;
    mutable bool loggedClosed_ = false;
};

}  // namespace engine
