#include "entities/PlayerData.h"

#include <memory>

#include "engine/storage/KeyValueStore.h"

namespace {

constexpr const char* kMusicVolume = "musicVolume";
constexpr const char* kEffectVolume = "effectVolume";
constexpr int kDefaultVolume = 50;

std::unique_ptr<PlayerData>& instance() {
    static std::unique_ptr<PlayerData> data;
    return data;
}

}  // namespace

PlayerData& PlayerData::getInstance() {
    auto& data = instance();
    if (!data) data.reset(new PlayerData());
    return *data;
}

void PlayerData::reset() {
    instance().reset();
}

PlayerData::PlayerData()
    : musicVolume_(engine::KeyValueStore::getInt(kMusicVolume, kDefaultVolume)),
      effectVolume_(engine::KeyValueStore::getInt(kEffectVolume, kDefaultVolume)) {}

void PlayerData::setMusicVolume(int volume) {
    musicVolume_ = volume;
    saveSettings();
}

void PlayerData::setEffectVolume(int volume) {
    effectVolume_ = volume;
    saveSettings();
}

void PlayerData::saveSettings() const {
    engine::KeyValueStore::setInt(kMusicVolume, musicVolume_);
    engine::KeyValueStore::setInt(kEffectVolume, effectVolume_);
    engine::KeyValueStore::save();
}
