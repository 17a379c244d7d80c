/*
 * Reads design-table fields as optional values. Text comes from the node that the path leads to,
 * and the number reads parse that text, so a missing step travels up as none until integer turns
 * it into 0. Only invalid_argument is caught here; other exceptions reach the caller.
 */
#include "entities/records/RecordRow.h"

#include <stdexcept>

#include "data/JsonUtil.h"
#include "engine/core/Log.h"

namespace {

template <typename Number, typename Parse>
std::optional<Number> parsed(const RecordRow::Row& row, std::string_view path, Parse parse) {
    const std::optional<std::string> value = RecordRow::text(row, path);
    // A missing field leaves quietly; only a value that is present but malformed gets a warning.
    if (!value) return std::nullopt;
    try {
        return parse(*value);
    } catch (const std::invalid_argument&) {
        engine::Log::warning("table value is not a number: " + std::string(path) + " = " + *value);
        return std::nullopt;
    }
}

}  // namespace

const engine::Json* RecordRow::node(const engine::Json* tree, std::string_view path) {
    try {
        return JsonUtil::getJsonObject(tree, path);
    } catch (const std::invalid_argument&) {
        // A list asked for a named step.
        return nullptr;
    }
}

std::optional<std::string> RecordRow::text(const engine::Json* tree, std::string_view path) {
    const engine::Json* value = node(tree, path);
    return value ? JsonUtil::textOf(*value) : std::nullopt;
}

std::int32_t RecordRow::integer(const Row& row, std::string_view path) {
    // A stored 0 and a missing field look the same here; optionalInt tells them apart.
    return optionalInt(row, path).value_or(0);
}

std::optional<std::int32_t> RecordRow::optionalInt(const Row& row, std::string_view path) {
    return parsed<std::int32_t>(row, path, JsonUtil::parseInt);
}

std::optional<float> RecordRow::optionalFloat(const Row& row, std::string_view path) {
    return parsed<float>(row, path, JsonUtil::parseFloat);
}
