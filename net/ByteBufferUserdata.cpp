/*
 * Keeps a raw buffer pointer inside a Lua userdata block. The push releases ownership into the
 * slot, and the collector wraps it in a unique_ptr again to return it to the pool.
 */
#include "net/ByteBufferUserdata.h"

#include <luajit-2.1/lua.hpp>

#include "net/ByteBufferPool.h"

namespace {

int collect(lua_State* L) {
    auto* slot = static_cast<ByteBuffer**>(luaL_checkudata(L, 1, ByteBufferUserdata::METATABLE));
    if (*slot) ByteBufferPool::Put(std::unique_ptr<ByteBuffer>(*slot));
    *slot = nullptr;
    return 0;
}

}  // namespace

void ByteBufferUserdata::PushPooled(lua_State* L, std::span<const std::uint8_t> bytes) {
    // The Lua side is complete before the buffer is taken, so a Lua allocation error leaks nothing.
    auto* slot = static_cast<ByteBuffer**>(lua_newuserdata(L, sizeof(ByteBuffer*)));
    *slot = nullptr;
    // The metatable is left on the stack whether new or already registered; only a new one needs
    // its __gc set.
    if (luaL_newmetatable(L, METATABLE)) {
        lua_pushcfunction(L, collect);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    *slot = ByteBufferPool::Get(bytes).release();
}

ByteBuffer* ByteBufferUserdata::To(lua_State* L, int index) {
    auto* slot = static_cast<ByteBuffer**>(lua_touserdata(L, index));
    // Nothing is pushed when there is no metatable, so this exit needs no pop.
    if (!slot || !lua_getmetatable(L, index)) return nullptr;
    luaL_getmetatable(L, METATABLE);
    const bool ours = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return ours ? *slot : nullptr;
}
