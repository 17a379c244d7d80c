/*
 * Reads a small JSON file of texts on the first get and answers later calls from the parsed copy,
 * which lives in a function-local static.
 */
#include "resources/DevelopmentSettings.h"

#include <optional>

#include "engine/codec/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace {

std::optional<engine::Json>& loaded() {
    static std::optional<engine::Json> settings;
    return settings;
}

const engine::Json& settings() {
    auto& cached = loaded();
    if (cached) return *cached;
    // An empty object is cached before reading, so a missing or malformed file is tried once;
    // later gets only warn, until reload drops the cache.
    cached = engine::Json::object();
    auto text = engine::Application::builtInText(DevelopmentSettings::kFileName);
    if (!text) return *cached;
    std::string error;
    auto parsed = engine::JsonReader::parse(*text, &error);
    if (parsed && parsed->is_object()) {
        cached = std::move(*parsed);
    } else {
        engine::Log::error(std::string(DevelopmentSettings::kFileName) + " is not a JSON object " +
                           error);
    }
    return *cached;
}

}  // namespace

std::string DevelopmentSettings::get(std::string_view key) {
    const auto& all = settings();
    auto found = all.find(key);
    // A number or boolean counts as missing, since only texts are given out.
    if (found == all.end() || !found->is_string()) {
        engine::Log::warning("development setting missing: " + std::string(key));
        return {};
    }
    return found->get<std::string>();
}

void DevelopmentSettings::reload() {
    loaded().reset();
}
