#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/JsonReader.h"

// Dotted-path lookups into design tables ("1001.name", "size.0") and the text form of values
// that every typed read goes through. A path that leads nowhere gives null or 0 silently; a
// value that is there but is not the requested number throws std::invalid_argument.
class JsonUtil {
  public:
    static const engine::Json* getJsonValue(const engine::Json* node, std::string_view step);
    static const engine::Json* getJsonObject(const engine::Json* node, std::string_view path);
    static std::optional<std::string> getString(const engine::Json* node, std::string_view path);
    static std::int32_t getInt(const engine::Json* node, std::string_view path);
    static std::int64_t getInt64(const engine::Json* node, std::string_view path);
    static float getFloat(const engine::Json* node, std::string_view path);

    // "True"/"False", decimal integers, doubles in 15 significant digits; none for containers
    // and null.
    static std::optional<std::string> textOf(const engine::Json& value);
    // The text parsed as the number kinds of the typed reads; throw std::invalid_argument.
    static std::int32_t parseInt(std::string_view text);
    static std::int64_t parseInt64(std::string_view text);
    static float parseFloat(std::string_view text);
};
