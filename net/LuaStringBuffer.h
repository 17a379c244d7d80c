#pragma once

#include <cstdint>
#include <vector>

// The bytes of a script string.
class LuaStringBuffer {
  public:
    explicit LuaStringBuffer(std::vector<std::uint8_t> bytes = {}) : buffer(std::move(bytes)) {}
    // Copies len bytes from source; std::invalid_argument for a negative len or a null source.
    LuaStringBuffer(const void* source, int len);

    std::vector<std::uint8_t> buffer;
};
