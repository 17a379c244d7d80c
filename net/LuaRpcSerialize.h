#pragma once

#include <string_view>

#include "net/ByteBuffer.h"

struct lua_State;

// Writes Lua values into a script packet by parameter tag.
class LuaRpcSerialize {
  public:
    // Writes the value at stackIndex under tag type (the character of paramList at paramIndex);
    // a table tag leaves paramIndex on its group's closing brace. Returns 0, or the failing
    // tag's position + 1 with nothing written.
    static int SerializePack(lua_State* L, char type, ByteBuffer& buffer,
                             std::string_view paramList, int& paramIndex, int stackIndex);

  private:
    static int SerializeValue(lua_State* L, char type, ByteBuffer& buffer,
                              std::string_view paramList, int& paramIndex, int stackIndex);
    static int SerializeString(lua_State* L, char type, ByteBuffer& buffer, int code,
                               int stackIndex);
    static int SerializeTable(lua_State* L, char type, ByteBuffer& buffer,
                              std::string_view paramList, int& paramIndex, int stackIndex);
    static int SerializePBC(lua_State* L, ByteBuffer& buffer, int code, int stackIndex);
};
