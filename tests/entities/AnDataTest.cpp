/*
 * Checks the values AnData derives from its fields: walking speed, attribute slots, the prepared
 * move, attackability, name colour, permissions and the buff list. The fixture loads a base speed
 * of 400 before each test, since both speed calculations depend on it. Tests set fields on a
 * record and read the result back. Shield and hp changes also leave the record, so those tests
 * compare what events() and the host have collected. The buff list test needs no tables and runs
 * without the fixture.
 */
#include <gtest/gtest.h>

#include "RecordFixture.h"
#include "combat/effects/QOR_BuffData.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"

namespace {

class AnDataTest : public RecordFixture {
  protected:
    void SetUp() override {
        RecordFixture::SetUp();
        loadTables({{"common_cfg", R"({"base_speed": {"value": 400}})"}});
    }
};

TEST_F(AnDataTest, WalkingSpeedFollowsEachSpeedChange) {
    AnData data;
    data.spd(1);
    // With base speed 400, a spd of 1 gives 400 * 1 / 100 = 4 and a spd of 2 gives 8, so the
    // result has to follow each setter call. A fresh record stands still at 0.
    EXPECT_DOUBLE_EQ(data.actSpeed(), 4.0);
    data.spd(2);
    EXPECT_DOUBLE_EQ(data.actSpeed(), 8.0);
    EXPECT_DOUBLE_EQ(AnData().actSpeed(), 0.0);
}

TEST_F(AnDataTest, AttributesKeepTheirIndexesAndIgnoreOthers) {
    AnData data;
    EXPECT_EQ(data.getAttrValue(3), 0);
    // Valid indexes run from 0 to 56. Writes outside that range are dropped, and reads outside it
    // give 0 rather than failing.
    for (int index : {-1, 57, 1000}) data.setAttrValue(index, 9);
    for (int index : {-1, 0, 56, 57}) EXPECT_EQ(data.getAttrValue(index), 0) << index;
    data.setAttrValue(0, 5);
    data.setAttrValue(3, 2400);
    data.setAttrValue(56, 7);
    // Slot 1 is written last to show that a later write leaves the slots stored before it alone.
    data.setAttrValue(1, 11);
    EXPECT_EQ(data.getAttrValue(0), 5);
    EXPECT_EQ(data.getAttrValue(3), 2400);
    EXPECT_EQ(data.getAttrValue(56), 7);
    EXPECT_EQ(data.getAttrValue(57), 0);
}

TEST_F(AnDataTest, PreWalkHoldsTheMoveWithItsSpeedFactor) {
    AnData data;
    EXPECT_FALSE(data.m_PreWalkData);
    data.SetPreWalkData(77, 1.5f, 2.5f, 10, 20, 600);
    // The second call replaces the first move completely. Its factor is 200 / 400 = 0.5, where the
    // first one would have given 600 / 400 = 1.5.
    data.SetPreWalkData(78, 3, 4, 5, 6, 200);
    ASSERT_TRUE(data.m_PreWalkData);
    EXPECT_EQ(data.m_PreWalkData->globalId, 78);
    EXPECT_FLOAT_EQ(data.m_PreWalkData->sx, 3);
    EXPECT_FLOAT_EQ(data.m_PreWalkData->dy, 6);
    EXPECT_DOUBLE_EQ(data.m_PreWalkData->speed, 0.5);
}

TEST_F(AnDataTest, PreWalkWithoutBaseSpeedHasNoSpeedInsteadOfInfinity) {
    // Throws away the base speed SetUp loaded, so the 600 below has nothing to be divided by and
    // the factor must become 0.
    CommonConfig::reset();
    QOR_ConfigManager::reset();
    AnData data;
    data.SetPreWalkData(1, 0, 0, 1, 1, 600);
    EXPECT_DOUBLE_EQ(data.m_PreWalkData->speed, 0.0);
}

TEST_F(AnDataTest, ShieldIsStoredAndToldToTheScripts) {
    loadTables({{"monster_cfg", R"({"3001": {"jid": "boss_model"}})"}});
    MonsterData boss;
    boss.roleId = 26;
    boss.cid("3001");
    boss.SetExtraHpData(40, 100, 7);
    EXPECT_EQ(boss.ExtraHp(), 40u);
    EXPECT_EQ(boss.MaxExtraHp(), 100u);
    EXPECT_EQ(boss.ExtraHpFixedHurt(), 7u);
    AnData bare;
    bare.roleId = 1;
    bare.SetExtraHpData(1, 2, 3);
    // The role id is written as sixteen hex digits, so 26 becomes 1A. The event puts the maximum
    // before the current shield: the arguments 40, 100, 7 arrive as 100|40|7. A record without a
    // model name sends nil.
    EXPECT_EQ(events(),
              (std::vector<std::string>{"ON_EXTRA_HP|000000000000001A|boss_model|100|40|7",
                                        "ON_EXTRA_HP|0000000000000001|nil|2|1|3"}));
}

TEST_F(AnDataTest, HpIsStoredBeforeTheRegistryIsTold) {
    AnData data;
    data.roleId = 5;
    data.hp(-3);
    data.hp(0);
    EXPECT_EQ(data.hp(), 0);
    EXPECT_EQ(host->hpChanges,
              (std::vector<std::pair<std::int64_t, std::int32_t>>{{5, -3}, {5, 0}}));
    // Without a host there is nobody to tell, but the setter must still store the value.
    ThingRecordHost::install(nullptr);
    data.hp(8);
    EXPECT_EQ(data.hp(), 8);
}

TEST_F(AnDataTest, DeadMarkHoldsOnlyWhileHpIsGone) {
    makeHero(1);
    AnData marked;
    marked.roleId = 2;
    marked.kind = AnKind::MONSTER;
    marked.hp(5);
    marked.isSetDead = true;
    // The order of these checks matters. A marked thing cannot be attacked even with 5 hp, until
    // isDead() sees the remaining hp and clears the mark as a side effect. After that the same
    // question gives true.
    EXPECT_FALSE(marked.canBeAttacked());
    EXPECT_FALSE(marked.isDead());
    EXPECT_FALSE(marked.isSetDead);
    EXPECT_TRUE(marked.canBeAttacked());

    marked.hp(0);
    marked.isSetDead = true;
    EXPECT_TRUE(marked.isDead());
    EXPECT_TRUE(marked.isSetDead);
}

TEST_F(AnDataTest, OnlyOthersMonstersAndPlayersAliveCanBeAttacked) {
    makeHero(1);
    struct Case {
        std::int32_t kind;
        std::int64_t roleId;
        std::int32_t hp;
        bool expected;
    };
    for (const Case& c : {Case{AnKind::MONSTER, 2, 1, true}, Case{AnKind::PLAYER, 2, 1, true},
                          Case{AnKind::PLAYER, 1, 1, false}, Case{AnKind::MONSTER, 2, 0, false},
                          Case{AnKind::NPC, 2, 1, false}, Case{AnKind::PET, 2, 1, false}}) {
        AnData data;
        data.kind = c.kind;
        data.roleId = c.roleId;
        data.hp(c.hp);
        EXPECT_EQ(data.canBeAttacked(), c.expected) << c.kind << " " << c.roleId << " " << c.hp;
    }
}

TEST_F(AnDataTest, NameColourRules) {
    makeHero(1, 3);
    struct Case {
        const char* name;
        std::int32_t kind;
        std::int64_t roleId;
        std::int32_t camp;
        std::int32_t colorId;
        const char* expected;
    };
    // The hero is in camp 3. A nonzero colour index decides first, so row one ignores the shared
    // camp, and index 9 falls back to white. With index 0, the NPC is white, a monster is white
    // just when its camp is 3, and players get #FFFFFF whatever their camp.
    for (const Case& c : {
             Case{"colour index wins", AnKind::MONSTER, 2, 3, 2, "<color=#2852a8>"},
             Case{"colour index outside the table", AnKind::MONSTER, 2, 0, 9, "<color=white>"},
             Case{"npc", AnKind::NPC, 2, 5, 0, "<color=white>"},
             Case{"monster of the hero's camp", AnKind::MONSTER, 2, 3, 0, "<color=white>"},
             Case{"monster of another camp", AnKind::MONSTER, 2, 4, 0, "<color=#ff634a>"},
             Case{"monster without camp", AnKind::MONSTER, 2, 0, 0, "<color=#ff634a>"},
             Case{"player without camp", AnKind::PLAYER, 2, 0, 0, "<color=#FFFFFF>"},
             Case{"the hero", AnKind::PLAYER, 1, 4, 0, "<color=#FFFFFF>"},
         }) {
        AnData data;
        data.kind = c.kind;
        data.roleId = c.roleId;
        data.camp_id(c.camp);
        data.colorId = c.colorId;
        EXPECT_EQ(data.nameColor(), c.expected) << c.name;
    }
}

TEST_F(AnDataTest, BeforeTheHeroExistsEveryCampIsForeign) {
    AnData data;
    data.roleId = 2;
    data.camp_id(3);
    EXPECT_EQ(data.nameColor(), "<color=#ff634a>");
}

TEST_F(AnDataTest, PermissionsCoverMoveAndAttackOnly) {
    // Permission 1 follows canMove and permission 3 follows canAttack. Permission 2 stays granted
    // at the end, when both flags are off.
    AnData data;
    data.canMove = false;
    EXPECT_FALSE(data.getBuffCanDo(1));
    EXPECT_TRUE(data.getBuffCanDo(3));
    data.canAttack = false;
    EXPECT_FALSE(data.getBuffCanDo(3));
    EXPECT_TRUE(data.getBuffCanDo(2));
}

}  // namespace

TEST(AnDataBuffsTest, FindTakesTheFirstOfAnIdAndRemoveTakesThemAll) {
    AnData data;
    for (std::int32_t id : {4, 9, 9, 4, 6}) {
        auto buff = std::make_shared<QOR_BuffData>();
        buff->buffId(id);
        // Stores the buff's list position at insertion. The two buffs with id 4 carry 0 and 3, so
        // reading 0 back proves that the first one was found.
        buff->lask_tick = static_cast<std::int32_t>(data.buffDataList.size());
        data.buffDataList.push_back(buff);
    }
    ASSERT_NE(data.findBuffVo(4), nullptr);
    EXPECT_EQ(data.findBuffVo(4)->lask_tick, 0);
    EXPECT_EQ(data.findBuffVo(7), nullptr);
    data.removeBuffData(9);
    // Removing an id that is not in the list changes nothing. What is left keeps its order.
    data.removeBuffData(7);
    std::vector<std::int32_t> left;
    for (const auto& buff : data.buffDataList) left.push_back(buff->buffId());
    EXPECT_EQ(left, (std::vector<std::int32_t>{4, 4, 6}));
    EXPECT_EQ(data.findBuffVo(9), nullptr);
}
