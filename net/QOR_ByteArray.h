#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Forward-only little-endian reader over a byte array. Unlike ByteBuffer there is no zero
// filling: a read past the end throws std::out_of_range and leaves pos where it was.
class QOR_ByteArray {
  public:
    explicit QOR_ByteArray(std::vector<std::uint8_t> bytes) : bytes(std::move(bytes)) {}

    std::int8_t readInt8();
    std::int16_t readInt16();
    std::int32_t readInt32();
    float readFloat32();
    // A signed 16-bit byte count, then that many UTF-8 bytes; a negative count is a protocol
    // error (std::out_of_range).
    std::string readString();

    int position() const { return pos; }

  private:
    void require(std::size_t count) const;
    template <typename T>
    T read();

    std::vector<std::uint8_t> bytes;
    int pos = 0;
};
