#pragma once

struct lua_State;

namespace engine {

class LuaBinder;

// What handles share with their state: once the state is closed, `lua` is null and every handle
// falls silent.
struct LuaStateCore {
    lua_State* lua = nullptr;
    LuaBinder* binder = nullptr;
};

}  // namespace engine
