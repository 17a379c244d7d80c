#pragma once

#include <cstdint>
#include <string_view>

#include "engine/codec/JsonReader.h"

// Typed reads of design-table values for the combat records. A value that is there but is not a
// number reads as 0 with a log line naming where it was, so one bad cell cannot stop a battle.
class ConfigNumbers {
  public:
    static std::int32_t intAt(const engine::Json* node, std::string_view path,
                              std::string_view where);
    static float floatAt(const engine::Json* node, std::string_view path, std::string_view where);
};
