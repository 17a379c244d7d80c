#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Reassembles messages that each start with a signed 32-bit little-endian length prefix from
// arrays received in arbitrary pieces.
class ByteArrayBuffer {
  public:
    using Bytes = std::vector<std::uint8_t>;

    // Forgets the bytes, the pending length and the read index.
    void clear();
    // Appends the bytes; false when they broke the stream (a negative length), which is then
    // cleared.
    bool pushByteArray(std::span<const std::uint8_t> ba);
    // Every complete message after the read index, in order and without prefixes; a trailing
    // incomplete one stays for the next push.
    std::vector<Bytes> split();

  private:
    // Takes the prefix at the read index when none is pending and its four bytes are there.
    bool readLength();

    std::size_t afterLength = 0;
    Bytes buffer;
    std::int32_t length = 0;
    bool hasLength = false;
};
