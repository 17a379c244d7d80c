/*
 * Copies raw bytes into an owned vector after checking the arguments.
 */
#include "net/LuaStringBuffer.h"

#include <stdexcept>

LuaStringBuffer::LuaStringBuffer(const void* source, int len) {
    if (len < 0) throw std::invalid_argument("LuaStringBuffer: negative length");
    // A null source is accepted with length 0 and leaves the buffer empty.
    if (len > 0 && source == nullptr) throw std::invalid_argument("LuaStringBuffer: null source");
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    if (len > 0) buffer.assign(bytes, bytes + len);
}
