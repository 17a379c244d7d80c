/*
 * Resolves a sound identifier to its record and copies the fields into members during
 * construction. A built-in login record wins over a sound_cfg row, and a record that fails reading
 * or names an unknown channel is dropped, which leaves config null. Later calls work on the copied
 * members, and canPlay draws from one generator shared by all objects.
 */
#include "world/QOR_AudioVo.h"

#include <random>
#include <stdexcept>

#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "resources/StringCache.h"
#include "world/QOR_AudioDefine.h"

namespace {

std::mt19937& randomSource() {
    static std::mt19937 source{std::random_device{}()};
    return source;
}

}  // namespace

// config is declared before id_, so recordOf sees id before it is moved from; swapping the two
// members would look up a moved-from string.
QOR_AudioVo::QOR_AudioVo(std::string id, std::string ownerId)
    : config(recordOf(id)), ownerId(std::move(ownerId)), id_(std::move(id)) {
    if (!config) return;
    try {
        readFields();
    } catch (const std::invalid_argument& error) {
        engine::Log::error("sound_cfg: sound " + id_ + " dropped: " + error.what());
        config.reset();
        return;
    }
    // The volume rule indexes the channel table with it.
    if (!QOR_AudioDefine::isChannel(player_id_)) {
        engine::Log::error("sound_cfg: sound " + id_ + " dropped: channel " +
                           std::to_string(player_id_) + " is outside 0..6");
        config.reset();
        // The refused number gives way to an existing channel, so player_id() is still a valid
        // index.
        player_id_ = 0;
    }
}

std::shared_ptr<const engine::Json> QOR_AudioVo::recordOf(const std::string& id) {
    if (auto builtIn = QOR_AudioDefine::builtInConfig(id)) return builtIn;
    auto table = QOR_ConfigManager::getInstance().getJsonTable("sound_cfg");
    if (!table || !table->is_object()) return nullptr;
    const engine::Json* row = JsonUtil::getJsonValue(table.get(), id);
    if (!row || !row->is_object()) return nullptr;
    // Shares the table's ownership: the row is not copied.
    return std::shared_ptr<const engine::Json>(table, row);
}

void QOR_AudioVo::readFields() {
    const engine::Json* row = config.get();
    // A missing name becomes empty, which canPlay refuses.
    fileName_ = JsonUtil::getString(row, "fileName").value_or("");
    play_rate_ = JsonUtil::getInt(row, "play_rate");
    kind_ = JsonUtil::getInt(row, "kind");
    player_id_ = JsonUtil::getInt(row, "player_id");
    // Exactly 1 switches the flag on; a 2 reads as false.
    loop_ = JsonUtil::getInt(row, "loop") == 1;
    unique_ = JsonUtil::getInt(row, "unique") == 1;
    delay_time_ = JsonUtil::getFloat(row, "delay_time");
    minDistance_ = JsonUtil::getInt(row, "minDistance");
    maxDistance_ = JsonUtil::getInt(row, "maxDistance");
    px_ = JsonUtil::getInt(row, "px");
    py_ = JsonUtil::getInt(row, "py");
}

bool QOR_AudioVo::canPlay() const {
    if (fileName_.empty()) return false;
    // Returning before the draw means such sounds do not advance the sequence set by seedRandom.
    if (play_rate_ == 100) return true;
    return std::uniform_int_distribution<int>(0, 99)(randomSource()) <= play_rate_;
}

const std::string& QOR_AudioVo::path() const {
    return StringCache::getInstance().getCacheString(fileName_, StringCache::LINK_AUDIO_URL,
                                                     {fileName_});
}

void QOR_AudioVo::seedRandom(std::uint32_t seed) {
    randomSource().seed(seed);
}
