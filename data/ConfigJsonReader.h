#pragma once

#include <string_view>

#include "engine/codec/JsonReader.h"

// Parses a design table. Numbers follow the tables' rule: written without '.' they are signed
// 64-bit integers, and one that does not fit or carries an exponent reads as 0; written with
// '.' they are doubles, 0.0 when out of range. Text that is not JSON gives null.
class ConfigJsonReader {
  public:
    static engine::Json parse(std::string_view text);
};
