#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Bytes.h"
#include "entities/QOR_WalkTargetData.h"
#include "entities/core/QOR_ActionState.h"

class AnData;
class LoadParam;
class LoadRequest;
class RoleData;

// The local player's state: the hero's record, the selected target and the automatic
// battle's targets, the other players allowed on screen, and the display and sound settings
// kept in the key-value store. Main thread only.
class PlayerData {
  public:
    static constexpr const char* kMusicVolume = "musicVolume";
    static constexpr const char* kEffectVolume = "effectVolume";
    static constexpr const char* kLimitPlayer = "limitPlayer";
    static constexpr const char* kSettingState = "settingState";
    static constexpr const char* kAutoShield = "autoShield";
    static constexpr const char* kXianwaShield = "xianwaShield";
    static constexpr std::int32_t kAutoShieldBit = 11;
    static constexpr std::int32_t kXianwaShieldBit = 12;
    static constexpr double kLastSelectedSeconds = 2;

    // Created on first use, reading the settings from the key-value store.
    static PlayerData& getInstance();
    // Forgets the instance; the next use reads the store again (tests).
    static void reset();

    void readSettingData();
    void saveSettingData();
    bool getSettingState(std::int32_t type) const { return _settingState.getState(type); }
    void setSettingState(std::int32_t type, bool value);
    const QOR_ActionState& settingState() const { return _settingState; }

    // Percentages.
    int musicVolume() const { return _musicVolume; }
    void setMusicVolume(int volume);
    int effectVolume() const { return _effectVolume; }
    void setEffectVolume(int volume);
    // How many other players are shown; lowering it drops the oldest shown ids.
    std::int32_t limitPlayer() const { return _limitPlayer; }
    void setLimitPlayer(std::int32_t limit);

    std::int64_t selectedId() const { return _selectedId; }
    // Rings the entity of the id and tells "TargetHeadData" its record (null without one).
    void setSelectedId(std::int64_t id);
    // The id while less than 2 s old, else 0.
    std::int64_t lastSelectedId();
    void setLastSelectedId(std::int64_t id);

    const std::shared_ptr<RoleData>& data() const { return _data; }
    void data(std::shared_ptr<RoleData> value) { _data = std::move(value); }

    // The hero's basic attack by gender.
    std::int32_t baseSkill() const;
    // The hero level from which the hero may sit down.
    static std::int32_t getSitLv();
    // Remembers a player who aimed a skill at the hero.
    void addTargetHurtMe(const AnData& attacker);
    bool getNoMoreValue(const std::string& key) const;
    void setNoMoreValue(const std::string& key, std::int32_t value) { noMoreDic[key] = value; }
    // The per-login values, on a new login after a lost connection.
    void clearData();
    // The development scene's test hero; the bytes are not read.
    void parsePlayerData(const engine::Bytes& bytes);
    void GetRoleCTime(std::int64_t) {}
    void GetTimeComplete(LoadRequest& lr, const std::any& param);
    void GetTimeError(LoadRequest&) {}

    // The pending fly or automatic-walk target.
    QOR_WalkTargetData flyTargetData;
    std::int64_t HookSelectedId = 0;
    std::int64_t StartHookSelectedId = 0;
    // Other players allowed on screen, oldest first.
    std::vector<std::int64_t> showingList;
    std::unordered_map<std::string, std::int32_t> noMoreDic;
    // Game time of the last scene transfer through an exit.
    float changeSceneTime = 0;
    bool isHookBeforTrans = false;

    bool CanFindResource = false;
    bool CanGetAddSignAward = false;
    bool CanGetAnnounceAward = false;
    bool CanGetOfflineExperience = false;
    bool CanGetOnlineAward = false;
    bool CanGetSignAward = false;
    std::int32_t ChatChanel = 1;
    std::int32_t guess_id = 0;
    bool IsFiveTimes = false;
    bool IsTwoPractive = false;
    bool OpenBox_Notip = false;
    bool OpenCode = false;
    bool ResetBox_Notip = false;
    bool ShowAnnounce = false;
    std::int32_t downLoadReward = 0;
    bool IsRedEquip = false;
    std::int64_t partner_id = 0;
    std::string partner_name;
    std::int32_t wedding_type = 0;

  private:
    PlayerData();

    std::shared_ptr<RoleData> _data;
    std::int32_t _effectVolume = 50;
    std::int64_t _lastSelectedId = 0;
    double _lastSelectedTime = 0;
    std::int32_t _limitPlayer = 3;
    std::int32_t _musicVolume = 50;
    std::int64_t _selectedId = 0;
    QOR_ActionState _settingState;
};
