#pragma once

#include <cstdint>
#include <span>

#include "net/ByteBuffer.h"

struct lua_State;

// A pooled ByteBuffer handed to a script: the Lua userdata owns it and gives it back to
// ByteBufferPool when it is collected.
class ByteBufferUserdata {
  public:
    static constexpr const char* METATABLE = "ByteBuffer";

    // Pushes a userdata owning a pooled buffer that holds bytes.
    static void PushPooled(lua_State* L, std::span<const std::uint8_t> bytes);
    // The buffer of the userdata at index, or null for any other value.
    static ByteBuffer* To(lua_State* L, int index);
};
