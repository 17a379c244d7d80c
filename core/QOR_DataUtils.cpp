/*
 * Integer absolute value and percent-encoding of raw bytes.
 */
#include "core/QOR_DataUtils.h"

#include <limits>

int QOR_DataUtils::absInt(int value) {
    // Negating this value would overflow, which is undefined.
    if (value == std::numeric_limits<int>::min()) return value;
    return value < 0 ? -value : value;
}

std::string QOR_DataUtils::UrlEncode(std::string_view str) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(str.size() * 3);
    for (char c : str) {
        unsigned char byte = static_cast<unsigned char>(c);
        out += '%';
        // High half first: 'A' is 0x41 and becomes "%41".
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
}
