/*
 * Wraps the throwing JsonUtil reads so that a bad value becomes a log line and a fallback. The
 * JSON getters fall back to 0, the text parsers to an empty optional, which lets their callers
 * tell a bad field from a real 0.
 */
#include "data/ConfigField.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "data/JsonUtil.h"
#include "engine/core/Log.h"

namespace {

// Only std::invalid_argument is turned into the fallback; any other exception still reaches the
// caller. The path joins the logged place after a comma, and is left out when empty, as it is for
// the text parsers.
template <typename T, typename Read>
T readOr(T fallback, std::string_view where, std::string_view path, Read read) {
    try {
        return read();
    } catch (const std::invalid_argument& error) {
        std::string place(where);
        if (!path.empty()) place += ", " + std::string(path);
        ConfigField::logError(place, error.what());
        return fallback;
    }
}

}  // namespace

std::int32_t ConfigField::getInt(const engine::Json* node, std::string_view path,
                                 std::string_view where) {
    return readOr<std::int32_t>(0, where, path, [&] { return JsonUtil::getInt(node, path); });
}

float ConfigField::getFloat(const engine::Json* node, std::string_view path,
                            std::string_view where) {
    return readOr<float>(0, where, path, [&] { return JsonUtil::getFloat(node, path); });
}

std::optional<std::int32_t> ConfigField::parseInt(std::string_view text, std::string_view where) {
    return readOr<std::optional<std::int32_t>>(std::nullopt, where, {},
                                               [&] { return JsonUtil::parseInt(text); });
}

std::optional<float> ConfigField::parseFloat(std::string_view text, std::string_view where) {
    return readOr<std::optional<float>>(std::nullopt, where, {},
                                        [&] { return JsonUtil::parseFloat(text); });
}

std::optional<std::uint32_t> ConfigField::parseUInt(std::string_view text, std::string_view where) {
    std::uint32_t value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "12a" parses as 12 and only
    // the end check rejects it; "4294967296" fails by its status.
    if (text.empty() || status != std::errc{} || end != text.data() + text.size()) {
        logError(where, "\"" + std::string(text) + "\" is not an unsigned 32-bit integer");
        return std::nullopt;
    }
    return value;
}

void ConfigField::logError(std::string_view where, std::string_view what) {
    engine::Log::error("Configuration error in " + std::string(where) + ": " + std::string(what));
}
