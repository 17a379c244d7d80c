#include "core/LuaState.h"

#include <luajit-2.1/lua.hpp>

#include "net/ByteBufferUserdata.h"

void LuaState::PushByteBuffer(std::span<const std::uint8_t> bytes) const {
    lua_pushlstring(m_L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::optional<std::vector<std::uint8_t>> LuaState::CheckByteBuffer(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t length = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(lua_tolstring(L, index, &length));
        return std::vector<std::uint8_t>(bytes, bytes + length);
    }
    if (const ByteBuffer* buffer = ByteBufferUserdata::To(L, index)) return buffer->CloneBytes();
    if (lua_isnoneornil(L, index)) return std::nullopt;
    luaL_typerror(L, index, "string or byte[]");
    return std::nullopt;
}
