#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/codec/JsonReader.h"

// Typed reads of a design-table row for the records: a missing row or field, a path step that
// a list cannot take, and a value that is not the number asked for give the record's fallback
// instead of an error.
class RecordRow {
  public:
    using Row = std::shared_ptr<const engine::Json>;

    static const engine::Json* node(const engine::Json* tree, std::string_view path);
    static std::optional<std::string> text(const engine::Json* tree, std::string_view path);
    static std::optional<std::string> text(const Row& row, std::string_view path) {
        return text(row.get(), path);
    }
    // 0 when missing or not a whole number.
    static std::int32_t integer(const Row& row, std::string_view path);
    // None when missing or not a number.
    static std::optional<std::int32_t> optionalInt(const Row& row, std::string_view path);
    static std::optional<float> optionalFloat(const Row& row, std::string_view path);
};
