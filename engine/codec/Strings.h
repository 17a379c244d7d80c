#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Small text operations on UTF-8 strings.
class Strings {
  public:
    // Without ASCII blanks (space, tab, CR, LF, VT, FF) at either end.
    static std::string_view trim(std::string_view text);
    // Without Unicode white space (the ASCII blanks, U+0085, U+00A0, U+1680, U+2000 to U+200A,
    // U+2028, U+2029, U+202F, U+205F and U+3000) at either end.
    static std::string_view trimUnicode(std::string_view text);
    // The pieces between separators; n separators give n + 1 pieces.
    static std::vector<std::string_view> split(std::string_view text, char separator);
    // Lines ending at "\n", "\r" or "\r\n"; a line end at the very end starts no further line.
    static std::vector<std::string_view> lines(std::string_view text);
    // Replaces every occurrence, left to right, without rescanning replaced text.
    static void replaceAll(std::string& text, std::string_view from, std::string_view to);
};

}  // namespace engine
