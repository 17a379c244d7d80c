#pragma once

#include <cstdint>

#include "net/ByteBuffer.h"

// Reads the fields of one server battle command and notes whether the packet held them all:
// the buffer yields zeros past its end, and a command must not be applied with those.
class BattleCmdReader {
  public:
    explicit BattleCmdReader(ByteBuffer& buffer) : buffer_(buffer) {}

    std::uint8_t byte() { return take<std::uint8_t>(); }
    bool flag() { return byte() != 0; }
    std::uint16_t ushort() { return take<std::uint16_t>(); }
    std::int32_t int32() { return take<std::int32_t>(); }
    std::uint32_t uint32() { return take<std::uint32_t>(); }
    std::int64_t int64() { return take<std::int64_t>(); }
    // A wire position (world units x 100) in world units.
    float position() { return static_cast<float>(int32() / 100.0); }

    // The bytes the fields read so far wanted beyond the packet's end.
    int missing() const { return missing_; }

  private:
    template <typename T>
    T take();

    ByteBuffer& buffer_;
    int missing_ = 0;
};

template <typename T>
T BattleCmdReader::take() {
    const int unread = buffer_.UnReadCount();
    if (unread < static_cast<int>(sizeof(T))) missing_ += static_cast<int>(sizeof(T)) - unread;
    if constexpr (sizeof(T) == 1) {
        return static_cast<T>(buffer_.ReadByte());
    } else if constexpr (sizeof(T) == 2) {
        return static_cast<T>(buffer_.ReadUShort());
    } else if constexpr (sizeof(T) == 4) {
        return static_cast<T>(buffer_.ReadUInt());
    } else {
        return static_cast<T>(buffer_.ReadLong());
    }
}
