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
    // The pieces between separators; n separators give n + 1 pieces.
    static std::vector<std::string_view> split(std::string_view text, char separator);
    // Lines ending at "\n", "\r" or "\r\n"; a line end at the very end starts no further line.
    static std::vector<std::string_view> lines(std::string_view text);
    // Replaces every occurrence, left to right, without rescanning replaced text.
    static void replaceAll(std::string& text, std::string_view from, std::string_view to);
};

}  // namespace engine
