#pragma once

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "data/QOR_ConfigManager.h"
#include "engine/codec/JsonReader.h"

// What the editor's stores share: their files under the application's data folder, the number
// and string forms of those hand-built texts, and the scene table their clean-ups check.
class EditorStore {
  public:
    static constexpr std::string_view kConfigFolder = "/GameAssets/Config/";
    static constexpr std::string_view kServerFolder = "/GameAssets/Lua/public/Config/";

    // The data folder followed by the suffix ("/GameAssets/...").
    static std::filesystem::path path(std::string_view suffix);
    // The whole file replaced at once; false (logged) when it could not be written.
    static bool write(std::string_view suffix, std::string_view text);
    // Null when the file is missing; logged (and null) when it is not JSON.
    static std::optional<engine::Json> readJson(std::string_view suffix);

    // Fixed-point with two decimals, halves away from zero: 12 gives "12.00", 3.456 "3.46".
    static std::string fixed2(double value);
    // The text as a JSON string in double quotes, with quotes, backslashes and control
    // characters escaped.
    static std::string jsonString(std::string_view text);
    // The text as a Lua string in double quotes: backslash, quote and line feed escaped, other
    // control characters as \ddd.
    static std::string luaString(std::string_view text);

    // The scene table keyed by scene id in decimal; null (logged) when it is absent or not an
    // object, so that a clean-up then drops nothing.
    static QOR_ConfigManager::Tree sceneTable(std::string_view who);
    static bool knowsScene(const engine::Json& scenes, long long sceneId);

    // The whole text as a decimal number; std::invalid_argument naming `what` otherwise.
    template <typename T>
    static T decimal(const std::string& text, std::string_view what) {
        T value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size()) {
            throw std::invalid_argument(std::string(what) + " \"" + text + "\" is not a number");
        }
        return value;
    }

    // The first record of the scene's list in a store (scene -> list of shared records) whose
    // id, as `idOf` reads it, matches; null when there is none.
    template <typename Store, typename Scene, typename Id, typename IdOf>
    static auto findRecord(const Store& store, Scene scene, Id id, IdOf idOf) {
        using Record = typename Store::value_type::second_type::value_type;
        const auto* list = store.find(scene);
        if (!list) return Record{};
        const auto found = std::find_if(list->begin(), list->end(),
                                        [&](const Record& record) { return idOf(*record) == id; });
        return found == list->end() ? Record{} : *found;
    }
    template <typename Store, typename Scene, typename Id, typename IdOf>
    static void removeRecord(Store& store, Scene scene, Id id, IdOf idOf) {
        auto* list = store.find(scene);
        if (!list) return;
        const auto found = std::find_if(list->begin(), list->end(),
                                        [&](const auto& record) { return idOf(*record) == id; });
        if (found != list->end()) list->erase(found);
    }
};
