/*
 * Holds a Lua value through a registry slot with a single owner: moving hands the slot on, and
 * destruction or reassignment frees it.
 */
#include "engine/lua/LuaRef.h"

#include <luajit-2.1/lua.hpp>

namespace engine {

LuaRef::LuaRef(std::shared_ptr<LuaStateCore> core) : core_(std::move(core)) {
    lua_State* L = core_->lua;
    // Read first, because luaL_ref pops the value.
    address_ = lua_topointer(L, -1);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::~LuaRef() {
    release();
}

LuaRef::LuaRef(LuaRef&& other) noexcept
    : core_(std::move(other.core_)), ref_(other.ref_), address_(other.address_) {
    other.ref_ = -1;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
    if (this != &other) {
        release();
        core_ = std::move(other.core_);
        ref_ = other.ref_;
        address_ = other.address_;
        other.ref_ = -1;
    }
    return *this;
}

void LuaRef::release() {
    // A closed machine took its registry with it, so there is no slot left to free.
    if (stateOpen() && ref_ >= 0) luaL_unref(core_->lua, LUA_REGISTRYINDEX, ref_);
    core_.reset();
    ref_ = -1;
}

bool LuaRef::push() const {
    if (!stateOpen()) return false;
    lua_rawgeti(core_->lua, LUA_REGISTRYINDEX, ref_);
    return true;
}

}  // namespace engine
