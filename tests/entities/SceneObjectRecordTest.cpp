/*
 * Checks how scene object records read their configuration row and who may pick up a drop. The
 * fixture loads the object and dungeon tables before each case, and the pickup cases share one
 * item whose owner, flag and protection time they set step by step. The answer of canPickup also
 * depends on the hero's team, the registered owner, game time and the global dungeon state, so
 * each case arranges these before it asks.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "entities/records/AnKind.h"
#include "entities/records/SceneObjData.h"
#include "entities/records/UsData.h"

namespace {

class SceneObjectRecordTest : public RecordFixture {
  protected:
    void SetUp() override {
        RecordFixture::SetUp();
        loadTables({{"scene_obj_cfg", R"({
                        "12": {"name": "Red Flag", "jid": "flag_red", "category": "sceneobj",
                               "effect_path": "effects/flag", "effect_name": "flag_fx",
                               "effect_pivot": "pole"},
                        "13": {"category": "gate"}})"},
                    {"dup_cfg", R"({"501": {"dup_type": 13}, "502": {"dup_type": 24},
                                    "503": {"dup_type": 10}})"}});
    }

    // A drop owned by player 9, who is registered with that team id.
    SceneObjData& drop(std::uint64_t ownerTeam) {
        // A new owner record replaces the former one under id 9 at each call. The shared item is
        // returned so that a flag or protection time can be set in the same statement.
        auto owner = std::make_shared<UsData>();
        owner->roleId = 9;
        owner->teamId = ownerTeam;
        host->records[9] = owner;
        item.ownerCharId = 9;
        return item;
    }

    static void advanceGameTime(double seconds) {
        // The new frame follows the clock step so that time kept per frame takes in the step too.
        engine::Time::advanceManualClock(seconds);
        engine::Time::beginFrame();
    }

    SceneObjData item;
};

TEST_F(SceneObjectRecordTest, FillsNameModelCategoryAndEffectFromTheRow) {
    QOR_CharData flag;
    flag.cid("12");
    EXPECT_EQ(flag.nickname(), "Red Flag");
    EXPECT_EQ(flag.srcCid(), "flag_red");
    EXPECT_EQ(flag.modelSrc(), "flag_red");
    EXPECT_EQ(flag.category(), "sceneobj");
    EXPECT_EQ(flag.effectPath(), "effects/flag");
    EXPECT_EQ(flag.effectName(), "flag_fx");
    EXPECT_EQ(flag.effectPivot(), "pole");
}

TEST_F(SceneObjectRecordTest, MissingRowFieldsFallBack) {
    QOR_CharData gate;
    // Each missing field has its own fallback: no name gives an empty string, no model gives the
    // id itself, and no effect gives no value.
    gate.cid("13");
    EXPECT_EQ(gate.nickname(), "");
    EXPECT_EQ(gate.srcCid(), "13");
    EXPECT_EQ(gate.effectPath(), std::nullopt);
    QOR_CharData unknown;
    unknown.cid("404");
    EXPECT_EQ(unknown.category(), std::nullopt);
    EXPECT_EQ(unknown.srcCid(), "404");
}

TEST_F(SceneObjectRecordTest, NameAndModelAreKeptButCategoryAndEffectFollowTheId) {
    QOR_CharData thing;
    thing.cid("12");
    // These first reads settle the name and model under id 12; the later switch to 13 does not
    // touch them, while category and effect are looked up again.
    EXPECT_EQ(thing.nickname(), "Red Flag");
    EXPECT_EQ(thing.srcCid(), "flag_red");
    thing.cid("13");
    EXPECT_EQ(thing.nickname(), "Red Flag");
    EXPECT_EQ(thing.srcCid(), "flag_red");
    EXPECT_EQ(thing.category(), "gate");
    EXPECT_EQ(thing.effectName(), std::nullopt);
    thing.category("camp");
    EXPECT_EQ(thing.category(), "camp");
}

TEST_F(SceneObjectRecordTest, IsAShadowlessSceneObjectOfOneItem) {
    EXPECT_EQ(item.kind, AnKind::SCENE_OBJ);
    EXPECT_FALSE(item.showShadow);
    EXPECT_EQ(item.amount, 1);
    EXPECT_FALSE(item.isAutoPickUp());
    // Bit 16 decides, whatever other bits are set: 17 picks up automatically and 8 does not.
    item.ownerFlag = 16 | 1;
    EXPECT_TRUE(item.isAutoPickUp());
    item.ownerFlag = 8;
    EXPECT_FALSE(item.isAutoPickUp());
}

TEST_F(SceneObjectRecordTest, UnownedAndOwnDropsArePickable) {
    makeHero(1);
    EXPECT_TRUE(item.canPickup());
    item.ownerCharId = 1;
    EXPECT_TRUE(item.canPickup());
    item.ownerCharId = 9;
    EXPECT_FALSE(item.canPickup());
}

TEST_F(SceneObjectRecordTest, TeamMatesMayPickWhenTheFlagAllows) {
    makeHero(1).teamId = 44;
    struct Case {
        std::uint32_t flag;
        std::uint64_t ownerTeam;
        bool expected;
    };
    // Bit 8 opens the drop to the owner's team, and 24 still contains it. Flag 0 refuses even a
    // team mate.
    for (const Case& c :
         {Case{8, 44, true}, Case{8, 45, false}, Case{0, 44, false}, Case{8 | 16, 44, true}}) {
        drop(c.ownerTeam).ownerFlag = c.flag;
        EXPECT_EQ(item.canPickup(), c.expected) << c.flag << " " << c.ownerTeam;
    }
    // Two players without a team are not team mates.
    host->heroRecord->teamId = 0;
    drop(0).ownerFlag = 8;
    EXPECT_FALSE(item.canPickup());
}

TEST_F(SceneObjectRecordTest, ProtectionEndsAtItsGameTime) {
    makeHero(1);
    drop(0).protectTime = 30;
    // At 29.5 the drop is still closed; the next half second reaches 30 exactly, and that moment
    // already counts as unprotected.
    advanceGameTime(29.5);
    EXPECT_FALSE(item.canPickup());
    advanceGameTime(0.5);
    EXPECT_TRUE(item.canPickup());
}

TEST_F(SceneObjectRecordTest, BossDungeonsKeepOthersDropsWithoutPickUpCount) {
    makeHero(1).teamId = 44;
    drop(44).ownerFlag = 8;
    // Team, flag and expired protection would all allow the pickup here, which leaves the dungeon
    // and the count to decide.
    item.protectTime = 1;
    advanceGameTime(2);
    struct Case {
        std::int32_t dungeon;
        std::int32_t count;
        bool expected;
    };
    // Dungeon types 13 and 24 refuse at a count of 0, and a count of 1 opens 501 again. Type 10
    // and no dungeon allow it even at 0.
    for (const Case& c : {Case{501, 0, false}, Case{502, 0, false}, Case{501, 1, true},
                          Case{503, 0, true}, Case{0, 0, true}}) {
        GlobalVar::duplicateId = c.dungeon;
        GlobalVar::PLCount = c.count;
        EXPECT_EQ(item.canPickup(), c.expected) << c.dungeon << " " << c.count;
    }
}

}  // namespace
