#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct lua_State;

// Byte conversions of the script binding, over a state owned elsewhere.
class LuaState {
  public:
    explicit LuaState(lua_State* L) : m_L(L) {}

    lua_State* L() const { return m_L; }

    // Pushes the bytes as a Lua string holding exactly them.
    void PushByteBuffer(std::span<const std::uint8_t> bytes) const;

    // The bytes of the value at index: a string's raw bytes, a byte buffer object's written
    // bytes, nothing for nil; any other value raises a script type error.
    static std::optional<std::vector<std::uint8_t>> CheckByteBuffer(lua_State* L, int index);

  private:
    lua_State* m_L;
};
