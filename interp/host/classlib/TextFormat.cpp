/*
 * Expands a composite format string in one left-to-right pass that copies plain text and replaces
 * each braced item. The item's text is cut into index, width and format by views into the string,
 * number parses the first two, and formatted turns the chosen value into text. Malformed input
 * ends in a Format error, so no partial result is returned.
 */
#include "interp/host/classlib/TextFormat.h"

#include <charconv>
#include <cstdlib>

#include "interp/host/classlib/Library.h"
#include "interp/host/classlib/NumberFormat.h"

namespace classlib {
namespace {

[[noreturn]] void badFormat() {
    fail(HostErrorKind::Format, "Input string was not in a correct format.");
}

// Parses an index or width with outer spaces dropped. The parse must reach the end of s, so "1x"
// fails; the empty check is needed because from_chars stops at the end of empty text as well.
int number(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    int value = 0;
    auto parsed = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || parsed.ptr != s.data() + s.size()) badFormat();
    return value;
}

}  // namespace

std::string composite(const std::string& format, std::span<const HostObject> values) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Outside an item a closing brace is valid only as a pair, and the increment steps over
        // the second one.
        if (c == '}') {
            if (i + 1 >= format.size() || format[i + 1] != '}') badFormat();
            out += format[++i];
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += format[++i];
            continue;
        }
        std::size_t close = format.find('}', i);
        if (close == std::string::npos) badFormat();
        std::string_view item(format.data() + i + 1, close - i - 1);
        // The colon is split off before the comma is sought, so "{0:#,##0}" gives index 0 and
        // format "#,##0" rather than a width.
        std::size_t colon = item.find(':');
        std::string_view spec = colon == std::string_view::npos ? "" : item.substr(colon + 1);
        item = item.substr(0, colon);
        std::size_t comma = item.find(',');
        int index = number(item.substr(0, comma));
        int width = comma == std::string_view::npos ? 0 : number(item.substr(comma + 1));
        if (index < 0 || static_cast<std::size_t>(index) >= values.size())
            fail(HostErrorKind::Format,
                 "Index (zero based) must be greater than or equal to zero and less than the size "
                 "of the argument list.");
        std::string text = formatted(values[index], spec);
        std::size_t pad = static_cast<std::size_t>(std::abs(width));
        // A positive width pads on the left and a negative one on the right: "{0,-5}" with "ab"
        // gives "ab" and three spaces. Longer text is not cut.
        if (text.size() < pad && width > 0) out.append(pad - text.size(), ' ');
        out += text;
        if (text.size() < pad && width < 0) out.append(pad - text.size(), ' ');
        i = close;
    }
    return out;
}

}  // namespace classlib
