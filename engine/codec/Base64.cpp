/*
 * Converts bytes to Base64 text and back, three bytes to four characters at a time through a
 * 24-bit group. Both directions rest on kAlphabet: encode() indexes it, and decode() uses
 * kReverse, computed from it at compile time with -1 for foreign characters.
 */
#include "engine/codec/Base64.h"

#include <array>

namespace engine {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeReverse() {
    std::array<int, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr auto kReverse = makeReverse();

}  // namespace

std::string Base64::encode(ByteView data) {
    std::string text;
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        std::uint32_t chunk = data[i] << 16;
        if (i + 1 < data.size()) chunk |= data[i + 1] << 8;
        if (i + 2 < data.size()) chunk |= data[i + 2];
        text += kAlphabet[(chunk >> 18) & 63];
        text += kAlphabet[(chunk >> 12) & 63];
        // Missing bytes count as zero bits and show as '=': the single byte 77 gives 19, 16 and
        // two pads, "TQ==".
        text += i + 1 < data.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
        text += i + 2 < data.size() ? kAlphabet[chunk & 63] : '=';
    }
    return text;
}

std::optional<Bytes> Base64::decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (text.ends_with("=="))
        padding = 2;
    else if (text.ends_with('='))
        padding = 1;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t chunk = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        // '=' is foreign here as well, so padding anywhere but at the end fails.
        int value = kReverse[static_cast<unsigned char>(text[i])];
        if (value < 0) return std::nullopt;
        // Never reset: bits of earlier groups shift upwards, and the casts to a byte cut them off.
        chunk = (chunk << 6) | static_cast<std::uint32_t>(value);
        if (i % 4 == 3) {
            out.push_back(static_cast<std::uint8_t>(chunk >> 16));
            out.push_back(static_cast<std::uint8_t>(chunk >> 8));
            out.push_back(static_cast<std::uint8_t>(chunk));
        }
    }
    // Two characters carry 12 bits, of which the low 4 are filler: "TQ" is 1232, and 1232 >> 4 is
    // 77.
    if (padding == 2) out.push_back(static_cast<std::uint8_t>(chunk >> 4));
    if (padding == 1) {
        // Three characters carry 18 bits: two bytes and 2 bits of filler.
        out.push_back(static_cast<std::uint8_t>(chunk >> 10));
        out.push_back(static_cast<std::uint8_t>(chunk >> 2));
    }
    return out;
}

}  // namespace engine
