/*
 * Holds the launch settings as an ordered list of key and value texts. readLaunchConfig picks the
 * source text and readFromText parses it into a new store; after that setParam changes entries and
 * getParam reads them. All calls work on one static store, which setData can replace or remove.
 */
#include "resources/GameConfigParams.h"

#include <array>

#include "engine/codec/Strings.h"
#include "engine/codec/UrlCodec.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"

void GameConfigParams::readFromText(std::string_view text) {
    // A new object, so a store shared earlier through setData keeps its entries.
    store_ = std::make_shared<Store>();
    std::string lines(engine::Strings::trim(text));
    engine::Strings::replaceAll(lines, "\r\n", "\n");
    std::string_view rest = lines;
    while (true) {
        auto end = rest.find('\n');
        // On the last line end is npos, and substr then takes all that is left.
        std::string_view line = rest.substr(0, end);
        // For example "debug,1" is stored, "a,b,c" is skipped, and "debug," stores an empty value.
        auto comma = line.find(',');
        // Exactly two fields, taken as they stand; a '#' counts only in the first column.
        if (!line.starts_with('#') && comma != std::string_view::npos &&
            line.find(',', comma + 1) == std::string_view::npos) {
            setParam(std::string(line.substr(0, comma)), std::string(line.substr(comma + 1)));
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // Both keys are set even when the text lacks them, so hasParam is true for them after every
    // read.
    for (const char* key : {"updateserver", "api_ip"}) {
        setParam(key, engine::UrlCodec::decode(getParam(key)));
    }
}

bool GameConfigParams::readLaunchConfig() {
    auto testFile = engine::Application::storageFolder() / kTestConfigFile;
    std::optional<std::string> text;
    if (engine::FileSystem::isFile(testFile)) {
        // A test file that exists but cannot be read does not fall back to the package: the call
        // then returns false.
        text = engine::FileSystem::readAllText(testFile);
    } else {
        text = engine::Application::builtInText(kPackageConfig);
    }
    if (!text) {
        engine::Log::error("launch configuration not found: " + std::string(kPackageConfig));
        return false;
    }
    readFromText(*text);
    return true;
}

void GameConfigParams::setParam(const std::string& key, std::string value) {
    // After setData(null) the first write brings a store back, and IsActive turns true again.
    if (!store_) store_ = std::make_shared<Store>();
    for (auto& [name, stored] : *store_) {
        if (name == key) {
            stored = std::move(value);
            return;
        }
    }
    store_->emplace_back(key, std::move(value));
}

const std::string* GameConfigParams::find(std::string_view key) {
    if (!store_) return nullptr;
    for (const auto& [name, value] : *store_) {
        if (name == key) return &value;
    }
    return nullptr;
}

std::string GameConfigParams::getParam(std::string_view key) {
    const std::string* value = find(key);
    return value ? *value : std::string();
}

bool GameConfigParams::hasParam(std::string_view key) {
    return find(key) != nullptr;
}

// A value holding a comma is written as it is; readFromText would skip such a line, as it then has
// three fields.
std::string GameConfigParams::getString() {
    std::string out;
    if (!store_) return out;
    for (const auto& [name, value] : *store_) {
        out += name;
        out += ',';
        out += value;
        out += "\r\n";
    }
    return out;
}

void GameConfigParams::setData(std::shared_ptr<Store> store) {
    // Later setParam calls change the caller's store too, since both point to the same one.
    store_ = std::move(store);
}

bool GameConfigParams::IsActive() {
    return store_ != nullptr;
}

bool GameConfigParams::isForgien(std::string_view value) {
    static constexpr std::array<std::string_view, 5> editions = {"ko", "hk", "en", "ru", "vn"};
    for (auto edition : editions) {
        if (value == edition) return true;
    }
    // "en_us" passes through this prefix test, while "ko_kr" matches nothing.
    return value.starts_with("en");
}

bool GameConfigParams::isForgienPath(std::string_view path) {
    static constexpr std::array<std::string_view, 5> trunks = {"trunk_ko", "trunk_hk", "trunk_en",
                                                               "trunk_vn", "trunk_ru"};
    for (auto trunk : trunks) {
        // The name may stand anywhere in the path, so "res/trunk_ko/ui" counts.
        if (path.find(trunk) != std::string_view::npos) return true;
    }
    return false;
}

void GameConfigParams::reset() {
    store_ = std::make_shared<Store>();
    KEY_Version = "Version";
    KEY_UpdateServer = "updateserver";
    KEY_DEBUG = "debug";
    KEY_PLATFORM = "platform";
}
