/*
 * Keeps the local player's settings, target selection and record in one instance that is created
 * on first use. The constructor loads the settings from the key-value store, and each setting's
 * setter writes the whole group back at once. Selecting a target goes through the entity registry,
 * which supplies the entity to mark and the record to announce. clearData() swaps in a blank
 * record and resets the globals that go with it.
 */
#include "entities/PlayerData.h"

#include <algorithm>

#include "combat/battle/QOR_SkillDataCenter.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/codec/JsonReader.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "resources/LoadManager.h"

namespace {

constexpr int kDefaultVolume = 50;
constexpr int kDefaultLimitPlayer = 3;

// A function-local static is built on its first call, so the holder is ready even for code that
// runs during static initialization. reset() only empties it, and getInstance() then fills it
// again.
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

PlayerData::PlayerData() : _data(std::make_shared<RoleData>()) {
    readSettingData();
}

void PlayerData::readSettingData() {
    using engine::KeyValueStore;
    _musicVolume = KeyValueStore::getInt(kMusicVolume, kDefaultVolume);
    _effectVolume = KeyValueStore::getInt(kEffectVolume, kDefaultVolume);
    _limitPlayer = KeyValueStore::getInt(kLimitPlayer, kDefaultLimitPlayer);
    if (KeyValueStore::hasKey(kSettingState)) {
        _settingState.value = KeyValueStore::getInt(kSettingState);
    } else {
        _settingState.setState(7, true);
        _settingState.setState(6, true);
        _settingState.setState(kAutoShieldBit, true);
        _settingState.setState(5, false);
        _settingState.setState(8, false);
    }
    // The two shield switches have keys of their own that win over the stored mask, which is why
    // they are applied last. Without those keys the auto shield ends up on and the other one off,
    // whatever the mask held.
    _settingState.setState(kAutoShieldBit, KeyValueStore::getInt(kAutoShield, 1) == 1);
    _settingState.setState(kXianwaShieldBit, KeyValueStore::getInt(kXianwaShield, 0) == 1);
}

void PlayerData::saveSettingData() {
    using engine::KeyValueStore;
    KeyValueStore::setInt(kMusicVolume, _musicVolume);
    KeyValueStore::setInt(kEffectVolume, _effectVolume);
    KeyValueStore::setInt(kSettingState, _settingState.value);
    KeyValueStore::setInt(kLimitPlayer, _limitPlayer);
    KeyValueStore::save();
}

void PlayerData::setSettingState(std::int32_t type, bool value) {
    _settingState.setState(type, value);
    // The shield bits are copied to their own keys because readSettingData() lets those keys
    // override the mask. With the mask alone saved, the change would be undone at the next start.
    if (type == kXianwaShieldBit) engine::KeyValueStore::setInt(kXianwaShield, value ? 1 : 0);
    if (type == kAutoShieldBit) engine::KeyValueStore::setInt(kAutoShield, value ? 1 : 0);
    saveSettingData();
}

void PlayerData::setMusicVolume(int volume) {
    _musicVolume = volume;
    saveSettingData();
}

void PlayerData::setEffectVolume(int volume) {
    _effectVolume = volume;
    saveSettingData();
}

void PlayerData::setLimitPlayer(std::int32_t limit) {
    _limitPlayer = limit;
    saveSettingData();
    // The size is made signed before subtracting, so a list shorter than the limit gives a
    // negative excess and not a huge one. With 5 entries and a limit of 3 the first 2 are erased;
    // a negative limit counts as 0 and empties the list.
    const auto excess = static_cast<std::ptrdiff_t>(showingList.size()) - std::max(limit, 0);
    if (excess > 0) showingList.erase(showingList.begin(), showingList.begin() + excess);
}

void PlayerData::setSelectedId(std::int64_t id) {
    ThingUtil& registry = ThingUtil::instance();
    if (id != _selectedId) {
        // The earlier target may have left the registry by now, in which case there is nothing to
        // unmark. Selecting the same id again skips this step but still marks the entity and sends
        // the message below.
        if (auto previous = registry.getThingById(_selectedId)) previous->selected(false);
        _selectedId = id;
    }
    // Stays null when the id belongs to no entity, and the message goes out all the same. The
    // receiver has to cast to exactly this shared_ptr type, even if the record is of a derived
    // class.
    std::shared_ptr<ThingData> record;
    if (auto thing = registry.getThingById(id)) {
        thing->selected(true);
        record = thing->data();
    }
    MsgUtil::callFunc("TargetHeadData", std::any(record));
}

std::int64_t PlayerData::lastSelectedId() {
    // The id expires when it is read, not by a timer: the first call after kLastSelectedSeconds
    // sets it to 0, and it stays 0 until the next setLastSelectedId().
    if (engine::Time::realtimeSinceStartup() - _lastSelectedTime >= kLastSelectedSeconds) {
        _lastSelectedId = 0;
    }
    return _lastSelectedId;
}

void PlayerData::setLastSelectedId(std::int64_t id) {
    _lastSelectedId = id;
    _lastSelectedTime = engine::Time::realtimeSinceStartup();
}

std::int32_t PlayerData::baseSkill() const {
    switch (_data ? _data->gender : 0) {
        case 2:
            return 400021001;
        case 3:
            return 400031001;
        default:
            return 400011001;
    }
}

std::int32_t PlayerData::getSitLv() {
    const auto table = QOR_ConfigManager::getInstance().getJsonTable("global_cfg");
    return JsonUtil::getInt(table.get(), "role_heroseat_open_lv.IntegerValue");
}

void PlayerData::addTargetHurtMe(const AnData& attacker) {
    if (attacker.kind != AnKind::PLAYER || !_data) return;
    // There is one entry per attacking role, so a second hit by the same role renews its time and
    // adds nothing.
    PlayerHurtMe& entry = _data->hurtsMe[attacker.roleId];
    entry.targetId = attacker.roleId;
    entry.time = static_cast<float>(engine::Time::realtimeSinceStartup());
}

bool PlayerData::getNoMoreValue(const std::string& key) const {
    // Looks the key up without inserting it; an unknown key gives false, like a value other than
    // 1.
    const auto found = noMoreDic.find(key);
    return found != noMoreDic.end() && found->second == 1;
}

void PlayerData::clearData() {
    IsFiveTimes = false;
    IsTwoPractive = false;
    CanGetOnlineAward = false;
    CanGetSignAward = false;
    CanGetAddSignAward = false;
    CanGetAnnounceAward = false;
    ShowAnnounce = false;
    OpenCode = false;
    guess_id = 0;
    ChatChanel = 1;
    // A new object replaces the old record, so a holder of the old pointer keeps a valid record
    // that no longer follows the player.
    _data = std::make_shared<RoleData>();
    GlobalVar::mountId = 0;
    GlobalVar::swordId = 0;
    GlobalVar::seatId = 0;
    QOR_SkillDataCenter::instance().Reset();
    showingList.clear();
}

void PlayerData::parsePlayerData(const engine::Bytes&) {
    auto hero = std::make_shared<RoleData>();
    hero->category("roles");
    hero->kind = AnKind::PLAYER;
    hero->chatScene = 0;
    hero->roleId = 8888;
    hero->baseName = "什么鬼";
    hero->nickname("测试角色昵称");
    hero->lvl(15);
    hero->serverId = 1;
    hero->gender = 1;
    hero->scene_id = 10101;
    hero->px = 1400;
    hero->py = 2500;
    hero->serverPrev = "???";
    hero->dir = 30;
    hero->maxHp(1000);
    hero->hp(1000);
    hero->tian_gang = 0;
    hero->pk_state = 0;
    hero->jumpValue = 0;
    hero->luomo_id = 0;
    hero->sword_pool = 0;
    hero->partner_id(0);
    hero->partner_name("nobody");
    hero->wedding_type(0);
    hero->exp = 99;
    hero->spd(2);
    hero->space_id = 0;
    hero->fighting = 0;
    hero->colorId = 1;
    hero->titleId = 0;
    _data = std::move(hero);
    // Repeats the record's roleId, so the two have to change together.
    GlobalVar::roleId = 8888;
}

void PlayerData::GetTimeComplete(LoadRequest& lr, const std::any&) {
    LoadManager& loader = LoadManager::getInstance();
    const auto result = loader.getResource(lr, "GetCTime");
    // Without a result nothing was taken from the loader, so there is nothing to hand back;
    // otherwise the resource is returned under the key it was fetched with.
    if (!result) return;
    // The server time it carries is not used any more; the text is only checked to parse.
    if (result->text) [[maybe_unused]]
        const auto parsed = engine::Json::parse(*result->text, nullptr, false);
    loader.returnResource(result, "GetCTime");
}
