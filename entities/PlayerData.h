#pragma once

#include <cstdint>

#include "entities/QOR_WalkTargetData.h"
#include "entities/records/RoleData.h"

// The local player's settings that the client keeps between runs, and the player's data from
// the server. Main thread only.
class PlayerData {
  public:
    // Created on first use, reading the settings from the key-value store.
    static PlayerData& getInstance();
    // Forgets the instance; the next use reads the store again (tests).
    static void reset();

    // Percentages.
    int musicVolume() const { return musicVolume_; }
    void setMusicVolume(int volume);
    int effectVolume() const { return effectVolume_; }
    void setEffectVolume(int volume);

    // The hero's record: the scene the main-scene loader enters, where the hero stands, how it
    // arrived.
    RoleData data;
    // Walked to when the hero lands in its scene.
    QOR_WalkTargetData flyTargetData;
    // The selected target and the automatic battle's target; the second is below 0 for none.
    std::int64_t selectedId = 0;
    std::int64_t HookSelectedId = -1;

  private:
    PlayerData();
    void saveSettings() const;

    int musicVolume_ = 50;
    int effectVolume_ = 50;
};
