/*
 * Calls a kept script function by pushing it from its registry slot, then its arguments, and
 * handing the stack to LuaState::protectedCall.
 */
#include "engine/lua/LuaFunction.h"

#include <luajit-2.1/lua.hpp>

#include "engine/core/Log.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaState.h"

namespace engine {

std::vector<Value> LuaFunction::call(std::span<const Value> args) const {
    return callWithSelf(nullptr, args);
}

std::vector<Value> LuaFunction::callWithSelf(const LuaRef* self,
                                             std::span<const Value> args) const {
    if (!ref_.stateOpen()) {
        if (!loggedClosed_) {
            loggedClosed_ = true;
            Log::warning("a script function was called after its state was closed");
        }
        return {};
    }
    LuaStateCore& core = *ref_.core();
    ref_.push();
    int nargs = static_cast<int>(args.size());
    // A self that pushes nothing is not counted, because the count has to match what lies on the
    // stack above the function.
    if (self && self->push()) ++nargs;
    for (const Value& arg : args) core.binder->push(arg);
    return LuaState::protectedCall(core, nargs);
}

}  // namespace engine
