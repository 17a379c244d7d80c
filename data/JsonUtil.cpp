/*
 * Walks a dotted path through a JSON tree and turns what stands at its end into text or a number.
 * The typed reads go through the text form: getJsonObject() finds the node, textOf() writes it out
 * and a parser reads it back, so 5 and "5" in a table give the same int. Returned pointers point
 * into the caller's tree and hold only as long as that tree is left unchanged.
 */
#include "data/JsonUtil.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

std::string_view trimmed(std::string_view text) {
    // The cast is needed because std::isspace is undefined for negative char values, which bytes
    // of UTF-8 text can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

[[noreturn]] void notA(const char* kind, std::string_view text) {
    throw std::invalid_argument("\"" + std::string(text) + "\" is not " + kind);
}

template <typename T>
T parseInteger(std::string_view text, const char* kind) {
    std::string_view digits = trimmed(text);
    // std::from_chars takes no leading plus, so one is dropped here: "+12" gives 12, while "++12"
    // is refused.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') notA(kind, text);
    T value{};
    const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Comparing the end refuses trailing text such as "12x"; a value out of range for T shows up
    // in the status.
    if (status != std::errc{} || end != digits.data() + digits.size()) notA(kind, text);
    return value;
}

// The value the text form of a path's end parses to; 0 when the path leads nowhere.
template <typename Parse>
auto numberAt(const engine::Json* node, std::string_view path, Parse parse) {
    // A container has no text form, so it gives 0 just like a path that leads nowhere.
    const std::optional<std::string> text = JsonUtil::getString(node, path);
    return text ? parse(*text) : decltype(parse(*text)){};
}

}  // namespace

const engine::Json* JsonUtil::getJsonValue(const engine::Json* node, std::string_view step) {
    if (!node) return nullptr;
    if (node->is_array()) {
        // On an array the step must be a number: an index outside the array gives null, but a word
        // throws from parseInt().
        const std::int32_t index = parseInt(step);
        if (index < 0 || static_cast<std::size_t>(index) >= node->size()) return nullptr;
        return &(*node)[static_cast<std::size_t>(index)];
    }
    if (!node->is_object()) return nullptr;
    const auto found = node->find(step);
    return found == node->end() ? nullptr : &*found;
}

const engine::Json* JsonUtil::getJsonObject(const engine::Json* node, std::string_view path) {
    std::size_t from = 0;
    while (node) {
        const std::size_t dot = path.find('.', from);
        // For "size.0" the first turn looks up "size" and the second "0". On the last step dot is
        // npos, and substr cuts the oversized length to the end of the path.
        node = getJsonValue(node, path.substr(from, dot - from));
        if (dot == std::string_view::npos) break;
        from = dot + 1;
    }
    return node && !node->is_null() ? node : nullptr;
}

std::optional<std::string> JsonUtil::getString(const engine::Json* node, std::string_view path) {
    const engine::Json* value = getJsonObject(node, path);
    return value ? textOf(*value) : std::nullopt;
}

std::int32_t JsonUtil::getInt(const engine::Json* node, std::string_view path) {
    return numberAt(node, path, parseInt);
}

std::int64_t JsonUtil::getInt64(const engine::Json* node, std::string_view path) {
    return numberAt(node, path, parseInt64);
}

float JsonUtil::getFloat(const engine::Json* node, std::string_view path) {
    return numberAt(node, path, parseFloat);
}

std::optional<std::string> JsonUtil::textOf(const engine::Json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) {
        char text[32];
        // A whole double prints without a point, so 3.0 becomes "3" and getInt() can read it,
        // while 3.5 makes it throw.
        std::snprintf(text, sizeof text, "%.15G", value.get<double>());
        return std::string(text);
    }
    return std::nullopt;
}

std::int32_t JsonUtil::parseInt(std::string_view text) {
    return parseInteger<std::int32_t>(text, "a 32-bit integer");
}

std::int64_t JsonUtil::parseInt64(std::string_view text) {
    return parseInteger<std::int64_t>(text, "a 64-bit integer");
}

float JsonUtil::parseFloat(std::string_view text) {
    std::string_view number = trimmed(text);
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    if (number.empty() || number.front() == '+') notA("a number", text);
    float value = 0;
    // The general format takes exponents too, so a double that textOf() wrote as "1E+20" reads
    // back.
    const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), value,
                                               std::chars_format::general);
    if (status != std::errc{} || end != number.data() + number.size()) notA("a number", text);
    return value;
}
