/*
 * Turns the bytes of a received script packet into Lua values, steered by a string of one-letter
 * tags. DeserializePack takes one tag and hands it to DeserializeValue, which picks the reader; a
 * table tag goes on to DeserializeTable, which calls DeserializeValue again for the tags between
 * its braces. Lengths are checked against the unread bytes before reading, and a failure travels
 * back up as a tag position plus one.
 */
#include "net/LuaRpcDeserialize.h"

#include <luajit-2.1/lua.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/LuaState.h"
#include "net/ByteBufferUserdata.h"
#include "net/LuaRpcUtilis.h"

namespace {

bool hasUnread(const ByteBuffer& buffer, int count) {
    return buffer.UnReadCount() >= count;
}

// A 16-bit (wide) or 8-bit count, or none when its bytes are missing.
std::optional<int> readCount(ByteBuffer& buffer, bool wide) {
    if (!hasUnread(buffer, wide ? 2 : 1)) return std::nullopt;
    return wide ? buffer.ReadUShort() : buffer.ReadByte();
}

// The next count bytes, consumed, or none when they are missing. The view stays valid until
// the buffer is next written.
std::optional<std::span<const std::uint8_t>> takeBytes(ByteBuffer& buffer, int count) {
    if (!hasUnread(buffer, count)) return std::nullopt;
    const int at = buffer.ReadPosition();
    buffer.SetReadPosition(at + count);
    return std::as_const(buffer).Bytes().subspan(at, count);
}

}  // namespace

// Cutting the stack back to top here lets the inner methods return from the middle of a half-built
// table. Bytes read before a failure stay consumed.
int LuaRpcDeserialize::DeserializePack(lua_State* L, char type, ByteBuffer& buffer,
                                       std::string_view paramList, int& paramIndex) {
    const int top = lua_gettop(L);
    const int code = DeserializeValue(L, type, buffer, paramList, paramIndex);
    if (code != 0) lua_settop(L, top);
    return code;
}

int LuaRpcDeserialize::DeserializeValue(lua_State* L, char type, ByteBuffer& buffer,
                                        std::string_view paramList, int& paramIndex) {
    // One-based because 0 means success: a bad S in "iS" is at index 1 and gives 2.
    const int code = paramIndex + 1;
    switch (type) {
        case 'b':
            if (!hasUnread(buffer, 1)) return code;
            lua_pushboolean(L, buffer.ReadByte() != 0);
            return 0;
        // In this direction B is a run of bytes behind a 16-bit count, not a boolean.
        case 'B': {
            const auto count = readCount(buffer, true);
            const auto bytes = count ? takeBytes(buffer, *count) : std::nullopt;
            if (!bytes) return code;
            ByteBufferUserdata::PushPooled(L, *bytes);
            return 0;
        }
        case 'S':
        case 's': {
            const auto count = readCount(buffer, type == 'S');
            const auto bytes = count ? takeBytes(buffer, *count) : std::nullopt;
            if (!bytes) return code;
            LuaState::PushByteBuffer(L, *bytes);
            return 0;
        }
        case 'T':
        case 't':
            return DeserializeTable(L, type, buffer, paramList, paramIndex);
        case 'P':
        case 'p': {
            // One check covers both lengths, one byte and two. The result is a table with a single
            // pair, the name as key and the still encoded data as value.
            if (!hasUnread(buffer, 3) || !lua_checkstack(L, 3)) return code;
            const int nameLength = buffer.ReadByte();
            const int dataLength = buffer.ReadUShort();
            const auto name = takeBytes(buffer, nameLength);
            const auto data = name ? takeBytes(buffer, dataLength) : std::nullopt;
            if (!data) return code;
            lua_createtable(L, 0, 1);
            LuaState::PushByteBuffer(L, *name);
            LuaState::PushByteBuffer(L, *data);
            lua_rawset(L, -3);
            return 0;
        }
        case '}':
            return 0;
        // NumberKind knows these letters, so they must be refused before the lookup below.
        case 'D':
        case 'F':
        case 'f':
            return code;
        default:
            break;
    }
    const auto kind = LuaRpcUtilis::NumberKind(type);
    if (!kind || !hasUnread(buffer, LuaRpcUtilis::Size(*kind))) return code;
    lua_pushnumber(L, LuaRpcUtilis::Read(buffer, *kind));
    return 0;
}

int LuaRpcDeserialize::DeserializeTable(lua_State* L, char type, ByteBuffer& buffer,
                                        std::string_view paramList, int& paramIndex) {
    const int code = paramIndex + 1;
    const auto count = readCount(buffer, type == 'T');
    if (!count || !lua_checkstack(L, 3)) return code;
    int groupEnd = paramIndex;
    int tagCount = 0;
    // The check moves groupEnd, not paramIndex, which has to stay on the table tag while the
    // elements are read.
    if (!LuaRpcUtilis::CheckTableParam(paramList, groupEnd, tagCount)) return code;

    // Sized by what the bytes can hold, not by the count a peer claims.
    lua_createtable(L, std::min(*count, buffer.UnReadCount()), 0);
    const int table = lua_gettop(L);
    for (int k = 1; k <= *count; ++k) {
        if (tagCount > 1) lua_createtable(L, tagCount, 0);
        int field = 1;
        // Needs no bounds test, since the check above found the closing brace. The tag is passed
        // by reference: a nested table moves it to its own brace, and the loop goes on behind
        // that.
        for (int tag = paramIndex + 2; paramList[tag] != '}'; ++tag, ++field) {
            const int failed = DeserializeValue(L, paramList[tag], buffer, paramList, tag);
            if (failed != 0) return failed;
            if (tagCount > 1) lua_rawseti(L, -2, field);
        }
        // Stores the record, or with a single tag the bare value, and pops it.
        lua_rawseti(L, table, k);
    }
    paramIndex = groupEnd;
    return 0;
}
