#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Every wire format of the gateway is little-endian, as are both targets (ARM64 and x86-64),
// so a value's memory image is its wire image.
static_assert(std::endian::native == std::endian::little,
              "wire codecs assume a little-endian host");

namespace littleendian {

template <typename T>
inline T load(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <typename T>
inline void store(std::uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof(T));
}

}  // namespace littleendian
