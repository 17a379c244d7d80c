#pragma once

#include <string_view>

#include "net/ByteBuffer.h"

struct lua_State;

// Reads the values of a received script packet by parameter tag and pushes them for Lua.
class LuaRpcDeserialize {
  public:
    // Reads one value for tag type (the character of paramList at paramIndex) and pushes it
    // (a closing brace pushes nothing); a table tag leaves paramIndex on its group's closing
    // brace. Returns 0, or the failing tag's position + 1 with nothing pushed.
    static int DeserializePack(lua_State* L, char type, ByteBuffer& buffer,
                               std::string_view paramList, int& paramIndex);

  private:
    static int DeserializeValue(lua_State* L, char type, ByteBuffer& buffer,
                                std::string_view paramList, int& paramIndex);
    static int DeserializeTable(lua_State* L, char type, ByteBuffer& buffer,
                                std::string_view paramList, int& paramIndex);
};
