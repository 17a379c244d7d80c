#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/codec/JsonReader.h"

// Typed reads of design-table values. A value that is there but not the number asked for is a
// configuration error: it is logged with where it was found and read as 0 (or none), so one bad
// row never stops the map or a battle.
class ConfigField {
  public:
    static std::int32_t getInt(const engine::Json* node, std::string_view path,
                               std::string_view where);
    static float getFloat(const engine::Json* node, std::string_view path, std::string_view where);
    static std::optional<std::int32_t> parseInt(std::string_view text, std::string_view where);
    static std::optional<float> parseFloat(std::string_view text, std::string_view where);
    static std::optional<std::uint32_t> parseUInt(std::string_view text, std::string_view where);
    static void logError(std::string_view where, std::string_view what);
};
