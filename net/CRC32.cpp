/*
 * Computes the checksum a byte at a time through a 256-entry table. ASCII text is hashed directly,
 * since its bytes equal its UTF-16 units; other text is converted first.
 */
#include "net/CRC32.h"

#include <array>

#include "engine/codec/Utf8.h"

namespace {

const std::array<std::uint32_t, 256>& crc32_lut() {
    // Built once, on the first call; C++ makes this initialisation thread-safe.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> built{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = value & 1 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            built[i] = value;
        }
        return built;
    }();
    return table;
}

bool isAscii(std::string_view data) {
    for (char c : data)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

template <typename Units>
std::uint32_t continueHash(std::uint32_t seed, const Units& units) {
    const auto& table = crc32_lut();
    // Undoes the final inversion of the previous call, so its running value resumes; seed 0 starts
    // from all ones.
    std::uint32_t crc = ~seed;
    // Only the low byte counts: U+0141 hashes like 'A', 0x41.
    for (auto unit : units)
        crc = table[(crc ^ static_cast<std::uint8_t>(unit)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

}  // namespace

std::uint32_t CRC32::hash(std::uint32_t seed, std::string_view data) {
    if (data.empty()) return seed;
    // Protocol names are ASCII; other texts take the UTF-16 road.
    if (isAscii(data)) return continueHash(seed, data);
    return continueHash(seed, engine::Utf8::toUtf16(data));
}
