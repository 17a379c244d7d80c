#pragma once

// The local player's settings that the client keeps between runs. Main thread only.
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

  private:
    PlayerData();
    void saveSettings() const;

    int musicVolume_ = 50;
    int effectVolume_ = 50;
};
