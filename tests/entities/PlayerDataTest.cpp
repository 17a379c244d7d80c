/*
 * Checks the settings and per-login state kept by the PlayerData singleton. Settings go through
 * engine::KeyValueStore, so a restart is played by saving and reloading the store and then
 * dropping the instance, after which the next getInstance reads the entries afresh. Other tests
 * change one piece of state and look at its effect elsewhere: selection reaches entities and
 * MsgUtil listeners, a lower cap trims showingList, and clearData swaps the hero's record and
 * zeroes GlobalVar ids. Time-dependent values are driven by advancing the clock by hand.
 */
#include "entities/PlayerData.h"

#include <gtest/gtest.h>

#include <any>

#include "EntityFixture.h"
#include "combat/battle/QOR_SkillDataCenter.h"

namespace {

using entities::EntityTest;

class PlayerDataTest : public EntityTest {
  protected:
    // The store written to disk and read back, and the settings read afresh from it.
    static PlayerData& reopened() {
        // Saving must come before reloading, or the values set by the test would not be on disk to
        // read back. The reset comes last, so the new instance is built from the reloaded store.
        // Take the returned reference afterwards and do not go on using one obtained earlier.
        engine::KeyValueStore::save();
        engine::KeyValueStore::reload();
        PlayerData::reset();
        return PlayerData::getInstance();
    }
    static std::vector<bool> bits(const PlayerData& data) {
        std::vector<bool> out;
        // Runs through bit 12 inclusive, so the result has 13 entries and the index equals the bit
        // number.
        for (int bit = 0; bit <= 12; ++bit) out.push_back(data.getSettingState(bit));
        return out;
    }
};

TEST_F(PlayerDataTest, AFirstStartHasTheDefaultsAndChangesSurviveARestart) {
    PlayerData& first = PlayerData::getInstance();
    EXPECT_EQ(first.musicVolume(), 50);
    EXPECT_EQ(first.effectVolume(), 50);
    EXPECT_EQ(first.limitPlayer(), 3);
    // By index, bits 6, 7 and 11 start on and the other ten start off.
    const std::vector<bool> defaults{false, false, false, false, false, false, true,
                                     true,  false, false, false, true,  false};
    EXPECT_EQ(bits(first), defaults);

    first.setMusicVolume(20);
    first.setEffectVolume(30);
    first.setLimitPlayer(7);
    first.setSettingState(3, true);
    PlayerData& second = reopened();
    EXPECT_EQ(second.musicVolume(), 20);
    EXPECT_EQ(second.effectVolume(), 30);
    EXPECT_EQ(second.limitPlayer(), 7);
    EXPECT_TRUE(second.getSettingState(3));
    // Bit 6 was on by default and never touched, so this shows that changing bit 3 stored the
    // whole set and not that one bit alone.
    EXPECT_TRUE(second.getSettingState(6));
}

TEST_F(PlayerDataTest, BitsElevenAndTwelveFollowTheirOwnEntries) {
    // A stored bit set with bit 11 off still comes up with it on while "autoShield" is 1.
    engine::KeyValueStore::setInt(PlayerData::kSettingState, 1 << 3);
    engine::KeyValueStore::setInt(PlayerData::kAutoShield, 1);
    PlayerData& data = reopened();
    EXPECT_TRUE(data.getSettingState(11));
    EXPECT_TRUE(data.getSettingState(3));
    // Bit 6 is on by default, but the stored set 1 << 3 lacks it. A stored set replaces the
    // defaults instead of being merged with them.
    EXPECT_FALSE(data.getSettingState(6));

    data.setSettingState(12, true);
    EXPECT_EQ(engine::KeyValueStore::getInt(PlayerData::kXianwaShield), 1);
    // Bit 11 came from the kAutoShield entry, not from the stored set, yet it is written back with
    // the rest: 8 + 2048 + 4096 = 6152.
    EXPECT_EQ(engine::KeyValueStore::getInt(PlayerData::kSettingState),
              (1 << 3) | (1 << 11) | (1 << 12));
    // The fallback -1 would show up if the entry were absent. The test never set the volume or the
    // cap, so 50 and 3 here mean that their defaults have been written to the store too.
    EXPECT_EQ(engine::KeyValueStore::getInt(PlayerData::kMusicVolume, -1), 50);
    EXPECT_EQ(engine::KeyValueStore::getInt(PlayerData::kLimitPlayer, -1), 3);
    data.setSettingState(11, false);
    EXPECT_EQ(engine::KeyValueStore::getInt(PlayerData::kAutoShield, -1), 0);
    // The mirrors win over the bit set on the next start.
    engine::KeyValueStore::setInt(PlayerData::kXianwaShield, 0);
    // The stored set still has bit 12 on from the call above, so the entry with 0 is what turns it
    // off.
    EXPECT_FALSE(reopened().getSettingState(12));
    EXPECT_FALSE(PlayerData::getInstance().getSettingState(11));
}

TEST_F(PlayerDataTest, LoweringTheCapDropsTheOldestShownPlayers) {
    PlayerData& data = PlayerData::getInstance();
    data.setLimitPlayer(5);
    data.showingList = {1, 2, 3, 4, 5};
    // Five ids with a cap of 2 lose the first three, since the front of the list holds the oldest.
    data.setLimitPlayer(2);
    EXPECT_EQ(data.showingList, (std::vector<std::int64_t>{4, 5}));
    // A negative cap is accepted and leaves no one shown.
    data.setLimitPlayer(-1);
    EXPECT_TRUE(data.showingList.empty());
}

TEST_F(PlayerDataTest, SelectingRingsTheTargetAndTellsItsRecord) {
    auto a = ThingUtil::instance().addAnimal(monster(1));
    auto b = ThingUtil::instance().addAnimal(monster(2));
    std::vector<std::int64_t> told;
    // The listener writes into the local list by reference, so no such event may be sent once this
    // test body has returned. The any_cast needs the exact type std::shared_ptr<ThingData>; a
    // pointer to a derived record would throw. A null record is noted as 0.
    MsgUtil::addEventListener(
        "TargetHeadData",
        MsgUtil::funcDelegate::withKey(
            engine::DelegateKey::named(this, "told"), [&told](const std::any& value) {
                const auto record = std::any_cast<std::shared_ptr<ThingData>>(value);
                told.push_back(record ? record->roleId : 0);
            }));
    PlayerData& data = PlayerData::getInstance();
    data.setSelectedId(1);
    EXPECT_TRUE(a->isSelected());
    // Selecting the same id again still sends the event, which is why 1 appears twice in the
    // expected list.
    data.setSelectedId(1);
    data.setSelectedId(2);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    // No entity has id 99. The old ring is still removed and the id is kept, while listeners get a
    // null record, noted as 0.
    data.setSelectedId(99);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(data.selectedId(), 99);
    EXPECT_EQ(told, (std::vector<std::int64_t>{1, 1, 2, 0}));
}

TEST_F(PlayerDataTest, TheLastSelectedIdLastsTwoSeconds) {
    PlayerData& data = PlayerData::getInstance();
    data.setLastSelectedId(5);
    advance(1.9);
    EXPECT_EQ(data.lastSelectedId(), 5);
    // Past the boundary by more than the clock's rounding.
    advance(0.15);
    EXPECT_EQ(data.lastSelectedId(), 0);
    // Turning the clock back leaves it 1.9 + 0.15 - 0.5 = 1.55 s after the selection, inside the
    // two seconds again. The answer stays 0, so an expired id is forgotten for good and not just
    // hidden.
    advance(-0.5);
    EXPECT_EQ(data.lastSelectedId(), 0);
}

TEST_F(PlayerDataTest, BaseSkillAndSeatLevelFollowTheHeroAndTheTable) {
    PlayerData& data = PlayerData::getInstance();
    // Genders 1 to 3 have their own base skill; 0 and 4 lie outside that range and get the skill
    // of gender 1.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 400011001}, {1, 400011001}, {2, 400021001}, {3, 400031001}, {4, 400011001}};
    for (const auto& [gender, skill] : cases) {
        data.data()->gender = gender;
        EXPECT_EQ(data.baseSkill(), skill) << gender;
    }
    // With no table entry yet the level is 0. The value appears once the table is put, so it is
    // looked up again on a later call.
    EXPECT_EQ(PlayerData::getSitLv(), 0);
    QOR_ConfigManager::getInstance().putTable(
        "global_cfg", {{"role_heroseat_open_lv", {{"IntegerValue", "45"}}}});
    EXPECT_EQ(PlayerData::getSitLv(), 45);
}

TEST_F(PlayerDataTest, PlayersWhoAimAtTheHeroAreRemembered) {
    PlayerData& data = PlayerData::getInstance();
    auto attacker = player(9);
    advance(3);
    data.addTargetHurtMe(*attacker);
    advance(4);
    // The second aim comes four seconds after the first and renews the time under the same key, so
    // one entry remains. The monster in the next call adds none.
    data.addTargetHurtMe(*attacker);
    data.addTargetHurtMe(*monster(10));
    ASSERT_EQ(data.data()->hurtsMe.size(), 1u);
    EXPECT_EQ(data.data()->hurtsMe.at(9).targetId, 9);
    EXPECT_FLOAT_EQ(data.data()->hurtsMe.at(9).time,
                    static_cast<float>(engine::Time::realtimeSinceStartup()));
    EXPECT_TRUE(data.data()->isMyEnemy(9));
}

TEST_F(PlayerDataTest, ANewLoginClearsThePerLoginValuesOnly) {
    PlayerData& data = PlayerData::getInstance();
    const auto oldRecord = data.data();
    data.IsFiveTimes = data.OpenCode = data.ShowAnnounce = true;
    data.ChatChanel = 4;
    data.guess_id = 3;
    data.showingList = {1, 2};
    data.HookSelectedId = 6;
    data.setLimitPlayer(9);
    GlobalVar::mountId = GlobalVar::swordId = GlobalVar::seatId = 5;
    data.clearData();
    EXPECT_FALSE(data.IsFiveTimes || data.OpenCode || data.ShowAnnounce);
    EXPECT_EQ(data.ChatChanel, 1);
    EXPECT_EQ(data.guess_id, 0);
    EXPECT_TRUE(data.showingList.empty());
    // Compares which record is held, not its contents: the login must bring a new object, as other
    // holders may still have the old one.
    EXPECT_NE(data.data(), oldRecord);
    EXPECT_EQ(GlobalVar::mountId + GlobalVar::swordId + GlobalVar::seatId, 0);
    // HookSelectedId and the cap are not per-login values, so both keep what was set above.
    EXPECT_EQ(data.HookSelectedId, 6);
    EXPECT_EQ(data.limitPlayer(), 9);
}

TEST_F(PlayerDataTest, TheDevelopmentHeroReplacesTheRecord) {
    PlayerData& data = PlayerData::getInstance();
    // An empty argument is enough to get the built-in hero, whose id is also copied to
    // GlobalVar::roleId.
    data.parsePlayerData({});
    EXPECT_EQ(data.data()->roleId, 8888);
    EXPECT_EQ(GlobalVar::roleId, 8888);
    EXPECT_EQ(data.data()->nickname(), "测试角色昵称");
    EXPECT_EQ(data.data()->scene_id, 10101);
    EXPECT_EQ(data.data()->hp(), 1000);
    EXPECT_EQ(data.data()->category(), "roles");
    // A key that was never set reads as false; storing 1 under it makes it read as true.
    EXPECT_TRUE(data.getNoMoreValue("x") == false);
    data.setNoMoreValue("x", 1);
    EXPECT_TRUE(data.getNoMoreValue("x"));
}

}  // namespace
