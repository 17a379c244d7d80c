#include "core/LuaState.h"

#include <luajit-2.1/lua.hpp>

#include "engine/lua/LuaState.h"
#include "net/ByteBufferUserdata.h"

void LuaState::PushByteBuffer(std::span<const std::uint8_t> bytes) const {
    engine::LuaState::pushBytes(m_L, bytes);
}

std::optional<std::vector<std::uint8_t>> LuaState::CheckByteBuffer(lua_State* L, int index) {
    if (auto bytes = engine::LuaState::toBytes(L, index)) return bytes;
    if (const ByteBuffer* buffer = ByteBufferUserdata::To(L, index)) return buffer->CloneBytes();
    if (lua_isnoneornil(L, index)) return std::nullopt;
    luaL_typerror(L, index, "string or byte[]");
    return std::nullopt;
}
