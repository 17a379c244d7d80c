#include "entities/PlayerData.h"

#include <memory>

#include "engine/storage/KeyValueStore.h"

namespace {

constexpr const char* kMusicVolume = "musicVolume";
constexpr const char* kEffectVolume = "effectVolume";
constexpr const char* kSettingState = "settingState";
constexpr int kDefaultVolume = 50;
// Bits 6, 7 and 11 on.
constexpr std::int32_t kDefaultSettings = (1 << 6) | (1 << 7) | (1 << 11);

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
      effectVolume_(engine::KeyValueStore::getInt(kEffectVolume, kDefaultVolume)),
      settingState_(engine::KeyValueStore::getInt(kSettingState, kDefaultSettings)) {}

bool PlayerData::getSettingState(std::int32_t type) const {
    return type >= 0 && type < 32 && (static_cast<std::uint32_t>(settingState_) >> type & 1u) != 0;
}

void PlayerData::setSettingState(std::int32_t type, bool value) {
    if (type < 0 || type >= 32) return;
    const auto bit = 1u << type;
    auto bits = static_cast<std::uint32_t>(settingState_);
    settingState_ = static_cast<std::int32_t>(value ? bits | bit : bits & ~bit);
    saveSettings();
}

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
    engine::KeyValueStore::setInt(kSettingState, settingState_);
    engine::KeyValueStore::save();
}
