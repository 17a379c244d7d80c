/*
 * Turns the text that scripts pass for ids and integers into numbers. Each public function picks a
 * type and a base for parse, which accepts the whole text or throws.
 */
#include "script/ScriptRoleId.h"

#include <bit>
#include <charconv>
#include <stdexcept>
#include <string>

namespace {

template <typename T>
T parse(std::string_view text, int base, const char* form) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, value, base);
    // from_chars stops quietly at the first bad character, so "12x" would pass as 12 without the
    // stop check.
    if (text.empty() || status != std::errc{} || stop != end) {
        throw std::invalid_argument("\"" + std::string(text) + "\" is not " + form);
    }
    return value;
}

}  // namespace

std::int64_t ScriptRoleId::fromCharId(std::string_view text) {
    // Read unsigned first, so that ffffffffffffffff gives -1 and is not out of range.
    return std::bit_cast<std::int64_t>(parse<std::uint64_t>(text, 16, "a hexadecimal role id"));
}

std::int64_t ScriptRoleId::fromDecimal(std::string_view text) {
    return parse<std::int64_t>(text, 10, "a decimal role id");
}

std::int32_t ScriptRoleId::int32FromDecimal(std::string_view text) {
    return parse<std::int32_t>(text, 10, "a 32-bit decimal integer");
}
