#pragma once

#include <cstdint>

#include "entities/QOR_WalkTargetData.h"

// The local player's settings that the client keeps between runs, and the player's data from
// the server. Main thread only.
class PlayerData {
  public:
    struct Data {
        // The scene the main-scene loader enters.
        std::int32_t scene_id = 0;
    };

    // Created on first use, reading the settings from the key-value store.
    static PlayerData& getInstance();
    // Forgets the instance; the next use reads the store again (tests).
    static void reset();

    // Percentages.
    int musicVolume() const { return musicVolume_; }
    void setMusicVolume(int volume);
    int effectVolume() const { return effectVolume_; }
    void setEffectVolume(int volume);

    Data data;
    // The pending fly or automatic-walk target.
    QOR_WalkTargetData flyTargetData;
    // The selected target's role identifier.
    std::int64_t selectedId = 0;

  private:
    PlayerData();
    void saveSettings() const;

    int musicVolume_ = 50;
    int effectVolume_ = 50;
};
