/*
 * Checks how the automatic fighter chooses and filters targets. The searches, findTarget and
 * findNearestThing, weigh selection, distance and kind, while isTargetSuit and
 * IsTargetSuitByPKState judge a single record. Each test places monsters, players or collect
 * points around the hero at (5, 5), changes the hero's record or GlobalVar, and then asks the one
 * HookControl. The answers depend on that shared state, so the order of the changes inside a test
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FightFixture.h"
#include "core/GlobalVar.h"
#include "entities/records/ActorSceneObjType.h"
#include "entities/records/RoleData.h"
#include "entities/records/SceneObjData.h"
#include "entities/world_objects/CollectItemThing.h"

namespace {

using Kinds = std::vector<std::int32_t>;

class TargetRuleTest : public FightTest {
  protected:
    static HookControl& hook() { return HookControl::Instance(); }
    // Gives the role id of the target, or 0 when there is none. The default reach of 10 is shorter
    // than the 15 units within which a selection is kept, so a test can tell the two limits apart.
    static std::int64_t find(const Kinds& kinds, float dis = 10) {
        return hook().findTarget(kinds, false, dis, std::nullopt, true, true);
    }
    static std::shared_ptr<CollectItemThing> addCollect(std::int64_t id, float x, float y) {
        auto record = std::make_shared<SceneObjData>();
        record->roleId = id;
        record->kind = AnKind::SCENE_OBJ;
        record->subType = ActorSceneObjType::eCollect;
        record->px = x;
        record->py = y;
        return ThingUtil::instance().addCollectThing(record);
    }
    // Replaces dup_cfg with a single row, id 5, of the given type and enters that duplicate. A
    // second call in the same test only changes the type, as the id stays 5.
    static void inDungeon(std::int32_t dupType) {
        QOR_ConfigManager::getInstance().putTable(
            "dup_cfg",
            engine::Json::parse(R"({"5": {"dup_type": )" + std::to_string(dupType) + "}}"));
        GlobalVar::duplicateId = 5;
    }
    // Puts back the values for no dungeon, no kill battle and nothing being collected; one left
    // set would alter the verdicts of a later test.
    void TearDown() override {
        GlobalVar::duplicateId = 0;
        GlobalVar::isKillBattleFighting = false;
        GlobalVar::m_CollectingId = -1;
        FightTest::TearDown();
    }
};

TEST_F(TargetRuleTest, TheSelectionStaysWithinFifteenUnitsElseTheNearestIsSelected) {
    auto far = addMonster(500, 19, 5);
    addMonster(501, 8, 5);
    const Kinds kinds{AnKind::MONSTER, AnKind::PLAYER};
    PlayerData::getInstance().setSelectedId(500);
    // 14 units away: kept although the search reaches only 10.
    EXPECT_EQ(find(kinds), 500);
    // At x 21 the selected monster is 16 units away, so the selection no longer holds. The search
    // then finds 501 at 3 units and makes it the new selection.
    far->setPosPoint(21, 5);
    EXPECT_EQ(find(kinds), 501);
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 501);
    // A kind not asked for is no target, and nothing in reach gives 0.
    EXPECT_EQ(find({AnKind::PLAYER}), 0);
    // The search that found nothing did not clear the selection.
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 501);
}

// All three monsters stand exactly 3 units from the hero, so distance cannot decide.
TEST_F(TargetRuleTest, EqualDistancesGoToTheFirstInTheRegistry) {
    addMonster(500, 8, 5);
    addMonster(501, 2, 5);
    addMonster(502, 5, 8);
    std::int64_t first = 0;
    // The expected winner is read from the registry itself, which keeps the test free of its
    // iteration order. The hero is registered too and has to be skipped.
    for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) {
        if (id != 77) {
            first = id;
            break;
        }
    }
    EXPECT_EQ(find({AnKind::MONSTER}), first);
}

TEST_F(TargetRuleTest, CollectPointsWinOverNearerMonstersUnlessExcluded) {
    addMonster(500, 8, 5);
    // The collect point is 12 units away and the monster 3, both within the reach of 15.
    addCollect(700, 17, 5);
    const Kinds withSceneObjects{AnKind::MONSTER, AnKind::SCENE_OBJ};
    EXPECT_EQ(hook()
                  .findNearestThing(withSceneObjects, true, 15, std::nullopt, true, false)
                  ->data()
                  ->roleId,
              700);
    EXPECT_EQ(hook()
                  .findNearestThing({AnKind::MONSTER}, true, 15, std::nullopt, true, false)
                  ->data()
                  ->roleId,
              500);
    // A point already being collected is passed over, which lets the monster win.
    GlobalVar::m_CollectingId = 700;
    EXPECT_EQ(hook()
                  .findNearestThing(withSceneObjects, true, 15, std::nullopt, true, false)
                  ->data()
                  ->roleId,
              500);
    // Cleared first, so that the next result can come only from the not-collect list.
    GlobalVar::m_CollectingId = -1;
    ThingUtil::instance().AddNotCollectObj(700);
    EXPECT_FALSE(hook().CheckCollectObjsInHook(700));
    EXPECT_EQ(hook()
                  .findNearestThing(withSceneObjects, true, 15, std::nullopt, true, false)
                  ->data()
                  ->roleId,
              500);
}

TEST_F(TargetRuleTest, PkModesChooseWhichPlayersMayBeAttacked) {
    auto& heroRecord = *PlayerData::getInstance().data();
    heroRecord.guildId = 7;
    heroRecord.teamId = 8;
    heroRecord.camp_id(2);
    const auto player = [](std::int64_t id, std::uint64_t guild, std::uint64_t team,
                           std::int32_t camp, std::uint32_t pkNum) {
        auto made = addPlayer(id, 6, 6);
        auto record = made->usData();
        record->guildId = guild;
        record->teamId = team;
        record->camp_id(camp);
        record->pk_num = pkNum;
        return record;
    };
    // Each player differs from the hero in one property: guild 9 against 7, team 9 against 8, camp
    // 3 against 2, or a pk_num of 5. An id in a case's list therefore names the property that mode
    // looks at.
    auto otherGuild = player(601, 9, 8, 2, 0);
    auto otherTeam = player(602, 7, 9, 2, 0);
    auto otherCamp = player(603, 7, 8, 3, 0);
    auto marked = player(604, 7, 8, 2, 5);
    auto monster = addMonster(500, 6, 5)->anData();
    struct Case {
        std::int32_t pkState;
        std::vector<std::int64_t> suitable;
    };
    // Mode 1 goes by camp, 2 by guild, 3 by team and 4 by pk_num, each besides the monster. Modes
    // 5, 6 and -1 admit nothing, not even the monster.
    const Case cases[] = {{0, {500}},      {1, {500, 603}}, {2, {500, 601}}, {3, {500, 602}},
                          {4, {500, 604}}, {5, {}},         {6, {}},         {-1, {}}};
    for (const Case& c : cases) {
        heroRecord.pk_state = c.pkState;
        std::vector<std::int64_t> suitable;
        for (const auto& record :
             {monster, std::shared_ptr<AnData>(otherGuild), std::shared_ptr<AnData>(otherTeam),
              std::shared_ptr<AnData>(otherCamp), std::shared_ptr<AnData>(marked)}) {
            if (hook().IsTargetSuitByPKState(*record)) suitable.push_back(record->roleId);
        }
        EXPECT_EQ(suitable, c.suitable) << "pk_state " << c.pkState;
    }
    // Through the full test a player in a safe area never is.
    heroRecord.pk_state = 2;
    EXPECT_TRUE(hook().isTargetSuit(*otherGuild, false, false));
    otherGuild->safeArea = true;
    EXPECT_FALSE(hook().isTargetSuit(*otherGuild, false, false));
    EXPECT_FALSE(hook().isTargetSuit(*otherTeam, false, false));
    EXPECT_FALSE(hook().isTargetSuit(*monster, false, true));
}

TEST_F(TargetRuleTest, DungeonRulesOverrideTheOrdinaryTest) {
    auto monster = addMonster(500, 6, 5)->anData();
    auto rival = addPlayer(601, 6, 6)->usData();
    // By the pk rule alone this mode accepts a monster, so the refusals below come from the battle
    // flag and the dungeon type.
    PlayerData::getInstance().data()->pk_state = 1;
    GlobalVar::isKillBattleFighting = true;
    EXPECT_FALSE(hook().isTargetSuit(*monster, false, false));
    EXPECT_TRUE(hook().isTargetSuit(*rival, false, false));
    GlobalVar::isKillBattleFighting = false;
    inDungeon(15);
    EXPECT_FALSE(hook().isTargetSuit(*monster, false, false));

    // The arena: anyone but the hero, and with only the two of them the rival at any distance.
    inDungeon(10);
    // Leaves only the hero and the rival, which the any-distance rule requires.
    ThingUtil::instance().removeThing(500);
    rival->hp(0);
    EXPECT_TRUE(hook().isTargetSuit(*rival, false, false));
    // The rival is now about 24.7 units away and is still returned, although the reach is 1 and
    // only monsters are asked for.
    ThingUtil::instance().getThingById(601)->setPosPoint(29, 11);
    EXPECT_EQ(hook()
                  .findNearestThing({AnKind::MONSTER}, true, 1, std::nullopt, true, false)
                  ->data()
                  ->roleId,
              601);
}

}  // namespace
