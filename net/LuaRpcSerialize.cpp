/*
 * Writes Lua values into a packet as directed by a string of one-letter tags. SerializePack notes
 * the write position and passes the value to SerializeValue, which writes booleans and numbers
 * itself and leaves strings, tables and protobuf messages to their own methods. SerializeTable
 * calls back into SerializeValue for its elements, so tables can nest. The methods share the
 * buffer and the Lua stack, and report failure as a tag position plus one.
 */
#include "net/LuaRpcSerialize.h"

#include <luajit-2.1/lua.hpp>

#include <cstdint>
#include <string>

#include "core/LuaState.h"
#include "engine/core/Log.h"
#include "net/LuaRpcUtilis.h"

namespace {

// Nested values are pushed while the argument is being written, which would shift a relative
// index. With 5 values on the stack, -2 becomes 4; pseudo-indices pass through unchanged.
int absoluteIndex(lua_State* L, int index) {
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Counts that do not fit their width would corrupt the stream: refuse them.
bool fitsCount(std::size_t count, bool wide, const char* what) {
    const std::size_t limit = wide ? 0xFFFF : 0xFF;
    if (count <= limit) return true;
    engine::Log::error("LuaRpc " + std::string(what) + " of " + std::to_string(count) +
                       " exceeds its count limit " + std::to_string(limit));
    return false;
}

// The casts drop high bits, so the count must have passed fitsCount with the same width.
void writeCount(ByteBuffer& buffer, std::size_t count, bool wide) {
    if (wide)
        buffer.WriteUShort(static_cast<std::uint16_t>(count));
    else
        buffer.WriteByte(static_cast<std::uint8_t>(count));
}

void writeRaw(ByteBuffer& buffer, const void* data, std::size_t size) {
    buffer.WriteBytes({static_cast<const std::uint8_t*>(data), size});
}

}  // namespace

int LuaRpcSerialize::SerializePack(lua_State* L, char type, ByteBuffer& buffer,
                                   std::string_view paramList, int& paramIndex, int stackIndex) {
    const int start = buffer.WritePosition();
    const int code =
        SerializeValue(L, type, buffer, paramList, paramIndex, absoluteIndex(L, stackIndex));
    // Takes back a table's count and the elements written before the one that failed.
    if (code != 0) buffer.SetWritePosition(start);
    return code;
}

int LuaRpcSerialize::SerializeValue(lua_State* L, char type, ByteBuffer& buffer,
                                    std::string_view paramList, int& paramIndex, int stackIndex) {
    const int code = paramIndex + 1;
    switch (type) {
        case 'B':
        case 'b':
            if (!lua_isboolean(L, stackIndex)) return code;
            buffer.WriteByte(lua_toboolean(L, stackIndex) ? 1 : 0);
            return 0;
        case 'S':
        case 's':
            return SerializeString(L, type, buffer, code, stackIndex);
        case 'T':
        case 't':
            return SerializeTable(L, type, buffer, paramList, paramIndex, stackIndex);
        case 'P':
        case 'p':
            return SerializePBC(L, buffer, code, stackIndex);
        case '}':
            return 0;
        default:
            break;
    }
    const auto kind = LuaRpcUtilis::NumberKind(type);
    // lua_isnumber also accepts a string that converts to a number, so "12" is written as 12.
    if (!kind || !lua_isnumber(L, stackIndex)) return code;
    LuaRpcUtilis::Write(buffer, lua_tonumber(L, stackIndex), *kind);
    return 0;
}

int LuaRpcSerialize::SerializeString(lua_State* L, char type, ByteBuffer& buffer, int code,
                                     int stackIndex) {
    const auto bytes = LuaState::CheckByteBuffer(L, stackIndex);
    if (!bytes) return code;
    const bool wide = type == 'S';
    // Checked before the count is written: s holds up to 255 bytes, S up to 65535.
    if (!fitsCount(bytes->size(), wide, "string")) return code;
    writeCount(buffer, bytes->size(), wide);
    buffer.WriteBytes(*bytes);
    return 0;
}

// One element tag makes an array of values; two or more make an array of records whose
// fields 1, 2, ... go with the tags in order.
int LuaRpcSerialize::SerializeTable(lua_State* L, char type, ByteBuffer& buffer,
                                    std::string_view paramList, int& paramIndex, int stackIndex) {
    const int code = paramIndex + 1;
    // Nil or a missing argument returns the tag's code, while a value of another type raises a Lua
    // error and does not return.
    if (lua_isnoneornil(L, stackIndex)) return code;
    if (!lua_istable(L, stackIndex)) luaL_typerror(L, stackIndex, "table");
    int groupEnd = paramIndex;
    int tagCount = 0;
    if (!LuaRpcUtilis::CheckTableParam(paramList, groupEnd, tagCount)) return code;
    const std::size_t count = lua_objlen(L, stackIndex);
    const bool wide = type == 'T';
    if (!fitsCount(count, wide, "table")) return code;
    if (!lua_checkstack(L, 2)) return code;
    // For "t{ih}" and {{7, 2}, {8, 3}} this writes the count byte 2, then 4 + 2 bytes for each
    // record, 13 bytes in all.
    writeCount(buffer, count, wide);

    const int top = lua_gettop(L);
    for (std::size_t k = 1; k <= count; ++k) {
        lua_rawgeti(L, stackIndex, static_cast<int>(k));
        const int element = lua_gettop(L);
        if (tagCount > 1 && !lua_istable(L, element)) {
            lua_settop(L, top);
            return code;
        }
        int field = 1;
        // The tag goes by reference, so a nested table leaves it on its closing brace and the next
        // step moves past the whole group.
        for (int tag = paramIndex + 2; paramList[tag] != '}'; ++tag, ++field) {
            int valueIndex = element;
            if (tagCount > 1) {
                lua_rawgeti(L, element, field);
                valueIndex = lua_gettop(L);
            }
            const int failed =
                SerializeValue(L, paramList[tag], buffer, paramList, tag, valueIndex);
            // Drops the field but keeps the element, from which the next field is fetched.
            lua_settop(L, element);
            if (failed != 0) {
                lua_settop(L, top);
                return failed;
            }
        }
        lua_settop(L, top);
    }
    // Moved only now, because each element starts again from the tag after the opening brace.
    paramIndex = groupEnd;
    return 0;
}

// Expects a table whose key is the message name and whose value is the message, and has the
// script's protobuf.encode turn it into bytes. Only the first pair that lua_next yields is used.
// The two lengths go out first, then the name and the data.
int LuaRpcSerialize::SerializePBC(lua_State* L, ByteBuffer& buffer, int code, int stackIndex) {
    if (!lua_istable(L, stackIndex) || !lua_checkstack(L, 6)) return code;
    const int top = lua_gettop(L);
    const auto fail = [&] {
        lua_settop(L, top);
        return code;
    };
    lua_getglobal(L, "protobuf");
    if (!lua_istable(L, -1)) return fail();
    lua_getfield(L, -1, "encode");
    if (!lua_isfunction(L, -1)) return fail();
    lua_pushnil(L);
    if (lua_next(L, stackIndex) == 0) return fail();
    // The key's type is tested before lua_tolstring, which would turn a number key into a string
    // in place.
    if (lua_type(L, -2) != LUA_TSTRING || !lua_istable(L, -1)) return fail();
    std::size_t nameLength = 0;
    const char* name = lua_tolstring(L, -2, &nameLength);
    // The stack ends in encode, name, message. Each push moves the next wanted value to -3, so
    // three equal calls copy all three in order. The originals stay below and keep the name
    // pointer valid after the call.
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        engine::Log::error(std::string("LuaRpc protobuf.encode failed: ") +
                           (message ? message : "(no message)"));
        return fail();
    }
    if (lua_type(L, -1) != LUA_TSTRING) return fail();
    std::size_t dataLength = 0;
    const char* data = lua_tolstring(L, -1, &dataLength);
    // Both limits are tested before the first write, so a refused message leaves no header behind.
    if (!fitsCount(nameLength, false, "message name") ||
        !fitsCount(dataLength, true, "encoded message"))
        return fail();
    buffer.WriteByte(static_cast<std::uint8_t>(nameLength));
    buffer.WriteUShort(static_cast<std::uint16_t>(dataLength));
    writeRaw(buffer, name, nameLength);
    writeRaw(buffer, data, dataLength);
    // Has to follow the writes: name and data point into strings that the stack keeps alive.
    lua_settop(L, top);
    return 0;
}
