/*
 * Turns bytes into percent escapes and back. Both text escapers share escapeUnreserved and differ
 * only in how a blank is written, "a+b" or "a%20b" for "a b"; decode reads either form back to the
 * same text.
 */
#include "engine/codec/UrlCodec.h"

#include <cctype>

namespace engine {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char byte) {
    // The high four bits come first: 0x2F becomes "%2F".
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlCodec::percentEncodeAll(ByteView data) {
    std::string out;
    out.reserve(data.size() * 3);
    for (auto byte : data) appendEscaped(out, byte);
    return out;
}

std::string UrlCodec::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        // Both digits must lie within the text and be hex; otherwise the '%' alone is copied and
        // reading goes on right after it. "%2f" gives 2 * 16 + 15 = 47, a slash.
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

std::string UrlCodec::formEscape(std::string_view text) {
    return escapeUnreserved(text, true);
}

std::string UrlCodec::queryEscape(std::string_view text) {
    return escapeUnreserved(text, false);
}

std::string UrlCodec::escapeUnreserved(std::string_view text, bool blankAsPlus) {
    std::string out;
    out.reserve(text.size());
    // Read as unsigned char because std::isalnum is undefined for the negative values that bytes
    // from 0x80 up can have as plain char.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else if (c == ' ' && blankAsPlus)
            out += '+';
        else
            appendEscaped(out, c);
    }
    return out;
}

}  // namespace engine
