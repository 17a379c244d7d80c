/*
 * Reduces a script configuration answer to one optional string: no answer, several results or a
 * non-text value all give none.
 */
#include "entities/records/ActorScript.h"

std::optional<std::string> ActorScript::GetConfText(const engine::Value::Array& args) {
    const std::optional<engine::Value::Array> results = GetConf(args);
    if (!results || results->size() != 1) return std::nullopt;
    const engine::Value& value = results->front();
    if (value.kind() != engine::ValueKind::Text) return std::nullopt;
    return value.asText();
}
