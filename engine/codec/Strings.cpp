/*
 * Cuts and edits text by searching for positions. The trimming and splitting methods return views
 * into the caller's text rather than copies, so that text must outlive the result, while
 * replaceAll changes its string in place. trimUnicode peels off one white-space form at a time
 * through spaceAt, first at the front and then at the back.
 */
#include "engine/codec/Strings.h"

namespace engine {

std::string_view Strings::trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

namespace {

// The UTF-8 forms of the white space beyond ASCII.
constexpr std::string_view kWideSpaces[] = {"\u0085", "\u00A0", "\u1680", "\u2000", "\u2001",
                                            "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
                                            "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
                                            "\u2029", "\u202F", "\u205F", "\u3000"};

// The byte length of the white space at the front (or back) of the text, 0 for none.
std::size_t spaceAt(std::string_view text, bool back) {
    if (text.empty()) return 0;
    const char c = back ? text.back() : text.front();
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (std::string_view space : kWideSpaces) {
        // Whole encoded forms are compared, so no part of another character is cut off.
        if (back ? text.ends_with(space) : text.starts_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::string_view Strings::trimUnicode(std::string_view text) {
    while (std::size_t n = spaceAt(text, false)) text.remove_prefix(n);
    while (std::size_t n = spaceAt(text, true)) text.remove_suffix(n);
    return text;
}

std::vector<std::string_view> Strings::split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t at = text.find(separator, start);
        // For the last piece at is npos, and substr clamps the huge length to the end of the text;
        // empty text therefore gives one empty piece.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

std::vector<std::string_view> Strings::lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // "\r\n" counts as one line end: "a\r\n\nb" gives "a", "" and "b".
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

void Strings::replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty pattern is found at every position, so the loop below would never end.
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace engine
