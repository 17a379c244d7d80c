#pragma once

#include <cstdint>
#include <string_view>

// The common reflected CRC-32, continuable: hash(hash(0, "ab"), "c") == hash(0, "abc").
class CRC32 {
  public:
    // Over the low byte of each UTF-16 unit of the UTF-8 text; an empty text gives seed.
    static std::uint32_t hash(std::uint32_t seed, std::string_view data);
};
