#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// UTF-8 text helpers. Malformed bytes read as U+FFFD, one per byte.
class Utf8 {
  public:
    static constexpr char32_t Replacement = 0xFFFD;

    // Reads the code point at pos and moves pos past it; false at the end of the text.
    static bool next(std::string_view text, std::size_t& pos, char32_t& codePoint);
    static void append(std::string& out, char32_t codePoint);
    static std::u16string toUtf16(std::string_view text);
    // Unpaired surrogates become U+FFFD.
    static std::string fromUtf16(std::u16string_view text);
};

}  // namespace engine
