/*
 * Converts between UTF-8, code points and UTF-16. next decodes one code point and append encodes
 * one; toUtf16 loops over the first, fromUtf16 over the second. Bad input does not stop a
 * conversion, since Replacement takes its place and reading goes on.
 */
#include "engine/codec/Utf8.h"

namespace engine {
namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

bool Utf8::next(std::string_view text, std::size_t& pos, char32_t& codePoint) {
    if (pos >= text.size()) return false;
    unsigned char lead = static_cast<unsigned char>(text[pos]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    // Set up front so that the early returns below already report a bad byte.
    codePoint = Replacement;
    // A stray continuation byte, an impossible lead or a sequence cut off by the end of the text
    // uses up one byte, so pos moves on with every true result.
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return true;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC
    // builds 0x2, 0x82, then 0x20AC.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[pos + i]);
        if (!isContinuation(c)) {
            ++pos;
            return true;
        }
        value = (value << 6) | (c & 0x3F);
    }
    // Indexed by length: a value below its entry would have fitted a shorter form, as C0 80 does
    // for 0.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    pos += length;
    if (value >= smallest[length] && value <= 0x10FFFF && !isSurrogate(value)) {
        codePoint = value;
    } else {
        pos -= length - 1;  // an overlong or out-of-range form counts as one bad byte
    }
    return true;
}

void Utf8::append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || isSurrogate(c)) c = Replacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string Utf8::toUtf16(std::string_view text) {
    std::u16string out;
    std::size_t pos = 0;
    char32_t c;
    while (next(text, pos, c)) {
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 leaves 0xF600, whose upper and lower ten bits give D83D and DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

std::string Utf8::fromUtf16(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // ++i uses up the low half too, so the loop does not read it again; an unpaired half
            // goes to append as it is and is replaced there.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        append(out, c);
    }
    return out;
}

}  // namespace engine
