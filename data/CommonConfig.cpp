/*
 * Reads numbers, strings, lists and colours out of the "common_cfg" table and keeps the results in
 * one file-level Caches object. A cached accessor looks in its own slot first, and only on a miss
 * fetches the table and lets JsonUtil walk the path. Because the slot is filled with whatever came
 * back, a changed table goes unseen until reset() empties them all. Nothing here locks.
 */
#include "data/CommonConfig.h"

#include <stdexcept>
#include <unordered_map>

#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "resources/StringCache.h"

namespace {

using Tree = std::shared_ptr<const engine::Json>;

// Finds a cached path by a view of its text, so that a cached read makes no string.
struct TextHash {
    using is_transparent = void;
    // Stored keys and looked-up views both pass through this one overload, so equal text gives
    // equal hashes; the transparent tag together with std::equal_to<> is what lets find() take the
    // view.
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

struct Caches {
    std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>> dic;
    std::unordered_map<std::string, std::int32_t> ints;
    std::unordered_map<std::string, std::optional<std::string>> strings;
    std::unordered_map<std::string, Tree> arrays;
    // Colours are marked read before reading, so a bad element fails once only.
    std::optional<engine::Color32> faqiHurtColor, myHurtColor, petHurtColor;
    std::optional<std::array<float, 4>> rsColor;
    // -1 means not read yet for the three times below; it is compared exactly, so the initial
    // value and the test in secondsOnce must change together.
    float flashTime = -1;
    float residueShadowTime = -1;
    float skillCommonCd = -1;
};

Caches caches;

Tree table() {
    return QOR_ConfigManager::getInstance().getJsonTable("common_cfg");
}

// Copies the array into its own allocation, so the list a caller holds does not depend on the
// table staying loaded.
Tree listOf(const engine::Json* value) {
    return value && value->is_array() ? std::make_shared<const engine::Json>(*value) : nullptr;
}

// The table holds thousandths: 2500 is kept as 2.5. A table value of -1000 would give the marker
// -1 itself, which only repeats the division, since getValue has the integer cached.
float secondsOnce(float& kept, std::string_view path) {
    if (kept == -1) kept = static_cast<float>(CommonConfig::getValue(path)) / 1000;
    return kept;
}

// The first four elements of the list at path, each through its text form; nothing when the
// list is missing or short.
template <typename Channel, typename Convert>
std::optional<std::array<Channel, 4>> fourChannels(std::string_view path, Convert convert) {
    // The local owner must outlive the loop, because list points into this tree.
    const Tree cfg = table();
    const engine::Json* list = JsonUtil::getJsonObject(cfg.get(), path);
    if (!list || !list->is_array() || list->size() < 4) return std::nullopt;
    std::array<Channel, 4> channels{};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<std::string> text = JsonUtil::textOf((*list)[i]);
        if (!text) throw std::invalid_argument(std::string(path) + " holds a non-number");
        channels[i] = convert(*text);
    }
    return channels;
}

// Checks the range before narrowing, since the cast alone would turn 256 into 0; 255 passes and
// 256 throws.
std::uint8_t byteOf(const std::string& text) {
    const std::int32_t value = JsonUtil::parseInt(text);
    if (value < 0 || value > 255) throw std::invalid_argument("\"" + text + "\" is not 0 to 255");
    return static_cast<std::uint8_t>(value);
}

// With a missing or short list the default colour stays in the slot. When a channel throws, the
// first caller gets the exception and later callers get that default.
engine::Color32 colourOnce(std::optional<engine::Color32>& kept, std::string_view path) {
    if (kept) return *kept;
    kept = engine::Color32{};
    const auto channels = fourChannels<std::uint8_t>(path, byteOf);
    if (channels)
        kept = engine::Color32{(*channels)[0], (*channels)[1], (*channels)[2], (*channels)[3]};
    return *kept;
}

}  // namespace

std::int32_t CommonConfig::getValue(std::string_view path) {
    if (const auto found = caches.dic.find(path); found != caches.dic.end()) return found->second;
    // If this read throws, nothing is stored and the next call tries again.
    const std::int32_t value = JsonUtil::getInt(table().get(), path);
    caches.dic.emplace(std::string(path), value);
    return value;
}

std::int32_t CommonConfig::getInt(const std::string& name) {
    const std::string key = name + "_int";
    if (const auto found = caches.ints.find(key); found != caches.ints.end()) return found->second;
    const std::int32_t value = JsonUtil::getInt(table().get(), name + ".value");
    caches.ints.emplace(key, value);
    return value;
}

// The map holds optionals, so an absent string is remembered too and found as an entry without
// text.
std::optional<std::string> CommonConfig::getString(const std::string& name) {
    const std::string key = name + "_string";
    if (const auto found = caches.strings.find(key); found != caches.strings.end()) {
        return found->second;
    }
    return caches.strings.emplace(key, JsonUtil::getString(table().get(), name + ".strValue"))
        .first->second;
}

// Callers share one copy of the list; a null result is also kept, so a list that was absent at the
// first call stays null until reset().
Tree CommonConfig::getArray(const std::string& name) {
    const std::string key = name + "_array";
    if (const auto found = caches.arrays.find(key); found != caches.arrays.end()) {
        return found->second;
    }
    const Tree cfg = table();
    return caches.arrays.emplace(key, listOf(JsonUtil::getJsonObject(cfg.get(), name + ".arr")))
        .first->second;
}

Tree CommonConfig::listAt(std::string_view name) {
    const Tree cfg = table();
    return listOf(JsonUtil::getJsonObject(cfg.get(), std::string(name) + ".arr"));
}

float CommonConfig::getFlashTime() {
    return secondsOnce(caches.flashTime, "flash_time.value");
}

float CommonConfig::getResidueShadowTime() {
    return secondsOnce(caches.residueShadowTime, "ResidueShadow_interval.value");
}

float CommonConfig::getSkillCommonCdTime() {
    return secondsOnce(caches.skillCommonCd, "skill_common_cd.value");
}

engine::Color32 CommonConfig::getFaQiHurtColor() {
    return colourOnce(caches.faqiHurtColor, "FAQIT_COLOR.arr");
}

engine::Color32 CommonConfig::getMyHurtColor() {
    return colourOnce(caches.myHurtColor, "PLAYER_HURT_COLOR.arr");
}

engine::Color32 CommonConfig::getPetHurtColor() {
    return colourOnce(caches.petHurtColor, "PET_HURT_COLOR.arr");
}

std::array<float, 4> CommonConfig::getResidueShadowColor() {
    if (caches.rsColor) return *caches.rsColor;
    caches.rsColor = std::array<float, 4>{};
    // Channels become fractions of 255, so 51 gives 0.2. Unlike byteOf there is no range check:
    // 510 gives 2.
    const auto channels = fourChannels<float>("ResidueShadow_color.arr", [](const std::string& t) {
        return JsonUtil::parseFloat(t) / 255;
    });
    if (channels) caches.rsColor = *channels;
    return *caches.rsColor;
}

std::int32_t CommonConfig::getSountLength(std::int32_t type) {
    const std::string& path = StringCache::getInstance().getCacheString(
        StringCache::SOUND_LEN, type, StringCache::LINK_STR_Profile,
        {"sound_", StringCache::getInstance().getNumStr(type), ".value"});
    // Only the path goes through StringCache; the number is read from the table on each call.
    return JsonUtil::getInt(table().get(), path);
}

// Lists handed out earlier stay valid, as their holders share ownership.
void CommonConfig::reset() {
    caches = Caches{};
}
