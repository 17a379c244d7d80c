/*
 * Exercises the automatic hunt: which target a step picks on each kind of map, which skill it
 * uses, and where the hero walks when there is nothing to fight. HookStep works on the shared
 * HookControl, which holds the skill order, the walk target and the clocks for hooks, moves and
 * control. Some tests build a step and call it directly; others start the battle or check the idle
 * start and let tick() pass the time. Selections in PlayerData and the flags in GlobalVar steer
 * the choice, so they are set before a step runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "combat/autobattle/HookStep.h"
#include "combat/battle/FightControl.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "data/QOR_ConfigManager.h"
#include "entities/hero/HeroFixture.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/SceneObjData.h"
#include "entities/records/UsData.h"

namespace {

using engine::Vector2;

// Keys of the dup_cfg rows filled in SetUp(). A test enters a dungeon by writing one of them to
// GlobalVar::duplicateId, and the dup_type of its row tells the kinds apart; 0 stands for a normal
// map.
constexpr std::int32_t kBossDungeon = 1;
constexpr std::int32_t kAttackCity = 2;
constexpr std::int32_t kJcyt = 3;
constexpr std::int32_t kDefence = 4;
constexpr std::int32_t kGuildSeat = 5;
constexpr std::int32_t kPlainDungeon = 6;
constexpr std::int32_t kBase = 400011001;

// The hero of camp 1 in PK mode 1 on the three-area map, with its basic attack and three career
// skills learned, and dungeons of each hunting kind in dup_cfg.
class HookStepTest : public HeroTest {
  protected:
    void SetUp() override {
        HeroTest::SetUp();
        // Skill data from earlier tests is dropped before the tables are replaced and the skills
        // are learned.
        QOR_BaseSkillVO::reset();
        QOR_SkillDataCenter::reset();
        QOR_ConfigManager::getInstance().putTable("dup_cfg", {{"1", {{"dup_type", 13}}},
                                                              {"2", {{"dup_type", 16}}},
                                                              {"3", {{"dup_type", 28}}},
                                                              {"4", {{"dup_type", 34}}},
                                                              {"5", {{"dup_type", 17}}},
                                                              {"6", {{"dup_type", 3}}}});
        QOR_ConfigManager::getInstance().putTable(
            "skill_cfg", {{std::to_string(kBase), {{"skill_type", 5}, {"distance", 300}}},
                          {"7001", {{"skill_type", 1}, {"distance", 300}}},
                          {"7002", {{"skill_type", 1}, {"distance", 300}}},
                          {"7003", {{"skill_type", 1}, {"distance", 300}}}});
        h = &hero(1.5f, 1.5f);
        h->usData()->gender = 1;
        // Camp 1 here and camp 2 in rival() put the two players on opposite sides, so the hunt can
        // take a rival as its target.
        h->usData()->camp_id(1);
        h->usData()->pk_state = 1;
        for (std::int32_t id : {kBase, 7001, 7002, 7003}) learn(id);
        // Sorted by cooldown, the longest last. The basic attack is left out, since it is the
        // fallback and not part of the order.
        hook().skillCdOrder = {7001, 7002, 7003};
        unselect();
    }
    void TearDown() override {
        QOR_SkillDataCenter::reset();
        QOR_BaseSkillVO::reset();
        HeroTest::TearDown();
    }
    static void learn(std::int32_t id) {
        auto learned = std::make_shared<QOR_SkillListVO>();
        learned->skillID(id);
        QOR_SkillDataCenter::instance().UpdateSkillData(id, learned);
    }
    // All three selections can decide the next target, so all are cleared; "none" is 0 for the
    // plain one and -1 for the two of the hunt.
    static void unselect() {
        PlayerData& player = PlayerData::getInstance();
        player.setSelectedId(0);
        player.HookSelectedId = -1;
        player.StartHookSelectedId = -1;
    }
    static void monster(std::int64_t id, Vector2 at) {
        auto record = std::make_shared<MonsterData>();
        place(*record, id, AnKind::MONSTER, at);
        ThingUtil::instance().addAnimal(record);
    }
    static void rival(std::int64_t id, Vector2 at) {
        auto record = std::make_shared<UsData>();
        place(*record, id, AnKind::PLAYER, at);
        record->camp_id(2);
        ThingUtil::instance().addUser(record);
    }
    static void sceneObject(std::int64_t id, ActorSceneObjType type, Vector2 at) {
        auto record = std::make_shared<SceneObjData>();
        place(*record, id, AnKind::SCENE_OBJ, at);
        record->subType = type;
        record->cid("30001");
        // Drops and collect points enter the registry by different calls, although they share one
        // record type.
        if (type == ActorSceneObjType::eDrop) {
            ThingUtil::instance().addDropThing(record);
        } else {
            ThingUtil::instance().addCollectThing(record);
        }
    }
    static void place(AnData& record, std::int64_t id, std::int32_t kind, Vector2 at) {
        record.roleId = id;
        record.kind = kind;
        record.px = at.x;
        record.py = at.y;
        // Full health, so that the thing counts as alive for the hunt.
        record.hp(10);
        record.maxHp(10);
    }
    // Gives 0 when there is no thing or no record, so a missing target shows up as a wrong id and
    // not as a crash.
    static std::int64_t idOf(const ThingPlayer* thing) {
        return thing && thing->data() ? thing->data()->roleId : 0;
    }

    RolePlayer* h = nullptr;
    // Looked up each time: the fixture's set-up replaces the controller.
    static HookControl& hook() { return HookControl::Instance(); }
};

// Each kind of map looks for its kinds in its own order; the selection at the start of a boss
// war decides between players and monsters.
TEST_F(HookStepTest, TheMapDecidesWhichKindIsHuntedFirst) {
    // From the hero at (1.5, 1.5) the monster is 0.5 away and the rival about 1.41. Choosing the
    // nearest gives 20, so an answer of 21 can only come from putting players first.
    monster(20, {2.0f, 1.5f});
    rival(21, {2.5f, 2.5f});
    struct Case {
        const char* name;
        std::int32_t dungeon;
        bool snatching;
        std::int64_t selected;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {"normal map, nearest", 0, false, 0, 20},
        {"snatch: players before monsters", 0, true, 0, 21},
        {"boss war: players first", kBossDungeon, false, 0, 21},
        {"boss war with a monster selected", kBossDungeon, false, 20, 20},
        {"attack city: monsters first", kAttackCity, false, 0, 20},
        {"JCYT: players before monsters", kJcyt, false, 0, 21},
        {"guild seat: monsters first", kGuildSeat, false, 0, 20},
        {"other dungeon, nearest", kPlainDungeon, false, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selections are cleared before the case sets its own, or one left from the previous case
        // could decide this one.
        unselect();
        PlayerData::getInstance().setSelectedId(c.selected);
        GlobalVar::duplicateId = c.dungeon;
        GlobalVar::isSnatching = c.snatching;
        HookStep step(hook());
        ThingPlayer* chosen = nullptr;
        switch (c.dungeon) {
            case kBossDungeon:
                chosen = step.GetTargetInBossWar();
                break;
            case kAttackCity:
                chosen = step.GetTargetInAttackCity();
                break;
            case kJcyt:
                chosen = step.GetTargetInJCYT();
                break;
            case kGuildSeat:
                chosen = step.GetTargetInGuildSeat();
                break;
            default:
                chosen = c.snatching ? step.GetTargetInSnatch()
                                     : step.GetTarget(HookStep::hookTargetTypes(), true, 15,
                                                      std::nullopt, true, true);
        }
        EXPECT_EQ(idOf(chosen), c.expected);
    }
}

TEST_F(HookStepTest, TheStartAndHookSelectionsGoFirstAndAreForgottenWhenGone) {
    monster(20, {2.0f, 1.5f});
    // About 3.9 units away against 0.5 for monster 20, so 22 is chosen only if a selection asks
    // for it.
    monster(22, {4.0f, 4.5f});
    PlayerData& player = PlayerData::getInstance();
    HookStep step(hook());
    player.StartHookSelectedId = 22;
    EXPECT_EQ(idOf(step.GetTarget(HookStep::hookTargetTypes(), true, 15, {}, true, true)), 22);
    // 99 does not exist. This call forgets it and takes the nearest monster without looking at the
    // hook selection, which still holds 22 and is used by the next call.
    player.StartHookSelectedId = 99;
    player.HookSelectedId = 22;
    EXPECT_EQ(idOf(step.GetTarget(HookStep::hookTargetTypes(), true, 15, {}, true, true)), 20);
    EXPECT_EQ(player.StartHookSelectedId, -1);
    EXPECT_EQ(player.HookSelectedId, 22);
    player.StartHookSelectedId = -1;
    EXPECT_EQ(idOf(step.GetTarget(HookStep::hookTargetTypes(), true, 15, {}, true, true)), 22);
    player.HookSelectedId = 98;
    unselect();
    // Set again because unselect() has just wiped it.
    player.HookSelectedId = 98;
    EXPECT_EQ(idOf(step.GetTarget(HookStep::hookTargetTypes(), true, 15, {}, true, true)), 20);
    EXPECT_EQ(player.HookSelectedId, -1);
}

// The order is walked from its last entry, the longest cooldown; the basic attack is the
// fallback.
TEST_F(HookStepTest, SkillsAreTriedFromTheLongestCooldownDownToTheBasicAttack) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> order;
        std::vector<std::int32_t> notForHook;
        bool baseLearned;
        std::int32_t expected;
    };
    // The walk goes from the back: 7003 wins if usable, and when it is barred, or 7009 was never
    // learned, 7002 is next. With every entry barred the basic attack is used if it is learned,
    // else the result is 0. An empty order gives 0 even with the basic attack learned.
    const std::vector<Case> cases = {
        {"last entry", {7001, 7002, 7003}, {}, true, 7003},
        {"barred from the battle", {7001, 7002, 7003}, {7003}, true, 7002},
        {"unlearned", {7001, 7002, 7009}, {}, true, 7002},
        {"basic attack", {7001, 7002}, {7001, 7002}, true, kBase},
        {"nothing usable", {7001}, {7001}, false, 0},
        {"no order", {}, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what SetUp() learned as well as the Hook(false) marks of the previous case;
        // otherwise the case without a basic attack would still have one.
        QOR_SkillDataCenter::reset();
        for (std::int32_t id : {7001, 7002, 7003}) learn(id);
        if (c.baseLearned) learn(kBase);
        for (std::int32_t id : c.notForHook) {
            QOR_SkillDataCenter::instance().getSkillData(id)->Hook(false);
        }
        hook().skillCdOrder = c.order;
        EXPECT_EQ(HookStep(hook()).findUseSkill(false, {AnKind::MONSTER}, true), c.expected);
    }
}

// A collect point goes before a nearer monster and is handed to the scripts with its ids and
// the running battle's flag; nothing happens while the scripts collect.
TEST_F(HookStepTest, CollectPointsGoToTheScripts) {
    monster(20, {2.0f, 1.5f});
    sceneObject(31, ActorSceneObjType::eCollect, {2.5f, 4.5f});
    hook().Start(1);
    // Drops what Start() itself may have raised, so that only the events of the hunt are compared.
    events.clear();
    tick(12);
    EXPECT_EQ(events, std::vector<std::string>{"CLICK_COLLECT_ITEM"});
    ASSERT_EQ(lastArgs.size(), 4u);
    // The id 31 as sixteen hexadecimal digits: 1 * 16 + 15 is 1F.
    EXPECT_EQ(lastArgs[1].asText(), "000000000000001F");
    EXPECT_EQ(lastArgs[2].asText(), "30001");
    EXPECT_TRUE(lastArgs[3].asBool());
    // The hero itself is given no walk; getting to the point is left to the scripts.
    EXPECT_FALSE(walkEnd(*h).has_value());

    events.clear();
    hook().SetCollectState(2);
    tick(12);
    EXPECT_TRUE(events.empty());
}

// Without a target the hunt heads for the birth point of its monster; an id that is no decimal
// number sets no walk target.
TEST_F(HookStepTest, WithoutATargetTheHuntWalksToItsMonstersBirthPoint) {
    // "5x" begins with a digit, so a conversion that stopped at the first bad character would give
    // target 5 and be noticed.
    for (const std::string id : {"500000001", "5x"}) {
        SCOPED_TRACE(id);
        // Ends the walk of the first id, or the second would find walking and the target still
        // set.
        hook().stopWalk(true);
        hook().setMonsterTarget(id);
        const float before = hook().lastHookTime();
        HookStep(hook()).run();
        // No tick lies between the two readings: the step itself moves the stamp on by 1, whether
        // or not the id could be used.
        EXPECT_FLOAT_EQ(hook().lastHookTime(), before + 1);
        const bool decimal = id == "500000001";
        EXPECT_EQ(GlobalVar::walking, decimal);
        EXPECT_EQ(hook().walkTargetData().targetId, decimal ? 500000001 : 0);
    }
}

// In a dungeon without a target the hero goes back to the return point; the spaced move keeps
// its 3 s, the walk to the walk target is issued on every step.
TEST_F(HookStepTest, InADungeonTheHeroReturnsThroughTheThreeSecondGate) {
    GlobalVar::duplicateId = kPlainDungeon;
    // No return point has been set yet, so there is nowhere to walk.
    HookStep(hook()).run();
    EXPECT_FALSE(GlobalVar::walking);

    hook().SetDupHookPos(2.5f, 4.5f);
    // Enough steps to be past the 3 s gate, so the first spaced move goes through and leaves its
    // stamp.
    tick(200);
    HookStep(hook()).run();
    EXPECT_TRUE(GlobalVar::walking);
    EXPECT_FLOAT_EQ(hook().walkTargetData().posx, 2.5f);
    const float moved = hook().lastMoveTime();
    EXPECT_GT(moved, 0);
    ASSERT_TRUE(walkEnd(*h).has_value());

    // The walk is broken off and the flag put back by hand: there is a walk target but no walk
    // under way. Ten steps later the gate is still shut, so the stamp stays, yet the walk is
    // issued again.
    h->stopMove(true, false);
    GlobalVar::walking = true;
    tick(10);
    HookStep(hook()).run();
    EXPECT_FLOAT_EQ(hook().lastMoveTime(), moved);
    EXPECT_TRUE(walkEnd(*h).has_value());

    h->stopMove(true, false);
    // Together with the ten steps before, this takes the clock past 3 s, so the stamp moves again.
    tick(150);
    HookStep(hook()).run();
    EXPECT_GT(hook().lastMoveTime(), moved);
}

TEST_F(HookStepTest, ADefenceHuntStaysWithinItsRangeOfTheStart) {
    GlobalVar::duplicateId = kDefence;
    hook().defenseHookRange = 2;
    // Takes the hero's present point, (1.5, 1.5), as the centre, so it has to come before the hero
    // is moved.
    hook().SetDefenseHookStartPos();
    monster(20, {2.0f, 3.0f});
    HookStep step(hook());
    EXPECT_EQ(idOf(step.GetTarget(HookStep::hookTargetTypes(), true, 2, {}, true, true)), 20);
    unselect();
    // The hero is now 3 from the start, outside the range of 2. The monster is about 1.58 from it,
    // as near as before, but is not selected: the way back to the start goes first.
    h->setPosPoint(1.5f, 4.5f);
    step.doWhenInCopyMap();
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 0);
    EXPECT_TRUE(GlobalVar::walking);
    EXPECT_FLOAT_EQ(hook().walkTargetData().posy, 1.5f);
}

// From level 50 the start keeps the last task type.
TEST_F(HookStepTest, AnIdleHeroStartsTheBattleAfterTheHookTime) {
    QOR_ConfigManager::getInstance().putTable("common_cfg", {{"hook_time", {{"value", 5}}}});
    // Level 50 goes first, while no start has set a task type, so the value it keeps is 0; at
    // level 49 the start sets 3.
    for (const auto& [level, task] : {std::pair{50, 0}, std::pair{49, 3}}) {
        SCOPED_TRACE(level);
        // Ends the battle started by the previous level, or the check for no hooking at 4.9 s
        // would fail.
        hook().Stop();
        h->usData()->lvl(level);
        hook().resetControlTime(-1);
        tick(static_cast<int>(4.9 / kStep));
        hook().checkStartHook();
        EXPECT_FALSE(GlobalVar::hooking);
        // 4.9 + 0.2 = 5.1 s without control, just past the 5 configured.
        tick(static_cast<int>(0.2 / kStep));
        hook().checkStartHook();
        EXPECT_TRUE(GlobalVar::hooking);
        EXPECT_EQ(hook().taskType(), task);
    }
}

// The idle start counts as control one second after the last and leaves the move clock alone:
// a spaced move made just before it still holds the next one back for 3 s.
TEST_F(HookStepTest, TheIdleStartKeepsTheMoveGate) {
    QOR_ConfigManager::getInstance().putTable("common_cfg", {{"hook_time", {{"value", 5}}}});
    hook().resetControlTime(-1);
    const float control = hook().lastControlTime();
    tick(static_cast<int>(4.6 / kStep));
    // A move to the point where the hero already stands: it leaves a stamp on the move clock
    // without taking the hero anywhere.
    hook().hookMoveTo(h->currentPoint());
    const float moved = hook().lastMoveTime();
    ASSERT_GT(moved, control);
    tick(static_cast<int>(0.5 / kStep));
    hook().checkStartHook();
    ASSERT_TRUE(GlobalVar::hooking);
    // The stamp is the old one plus 1 and not the current time, which is about 5.1 s later.
    EXPECT_FLOAT_EQ(hook().lastControlTime(), control + 1);
    EXPECT_FLOAT_EQ(hook().lastMoveTime(), moved);
    // Only about 0.5 s after the spaced move, so the gate turns this one down and no walk begins.
    hook().hookMoveTo({2.5f, 4.5f});
    EXPECT_FALSE(walkEnd(*h).has_value());
}

TEST_F(HookStepTest, TheDefenceRangeComesFromGlobalCfg) {
    // Without the row the range is 0.
    EXPECT_EQ(HookStep::InitDefenseHookRange(), 0);
    QOR_ConfigManager::getInstance().putTable("global_cfg",
                                              {{"hook_defense_range", {{"IntegerValue", 7}}}});
    EXPECT_EQ(HookStep::InitDefenseHookRange(), 7);
    // The controller takes its range when it is created, so a new table counts only after a reset.
    HookControl::reset();
    EXPECT_EQ(HookControl::Instance().defenseHookRange, 7);
}

}  // namespace

namespace {

// A running battle fights the nearest monster with the longest-cooldown usable skill, at most
// once every 0.2 s.
TEST_F(HookStepTest, ARunningBattleFightsTheNearestMonsterWithItsChosenSkill) {
    // At 0.5 units the monster is within reach of the skills, so the battle can attack without
    // walking first.
    monster(20, {2.0f, 1.5f});
    hook().Start(1);
    tick(12);
    EXPECT_EQ(h->fightControl->curSkill, 7003);
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 20);
    const float stepped = hook().lastHookTime();
    // Five steps are less than 0.2 s, so no further hunt runs; the six after them make eleven and
    // pass the limit.
    tick(5);
    EXPECT_FLOAT_EQ(hook().lastHookTime(), stepped);
    tick(6);
    EXPECT_GT(hook().lastHookTime(), stepped);
}

TEST_F(HookStepTest, InADungeonAnExitBecomesTheWalkTarget) {
    // There is nothing to fight here, so the way out becomes the goal.
    GlobalVar::duplicateId = kPlainDungeon;
    auto exit = std::make_shared<AnData>();
    place(*exit, 40, AnKind::EXIT, {2.5f, 4.5f});
    // The scene id of the exit's record, which becomes the map id of the walk target below.
    exit->scene_id = 11;
    ThingUtil::instance().addAnimal(exit);
    HookStep(hook()).run();
    EXPECT_TRUE(GlobalVar::walking);
    EXPECT_EQ(hook().walkTargetData().map_id, 11);
    EXPECT_FLOAT_EQ(hook().walkTargetData().posy, 4.5f);
    // The exit is found through the registry: it is the very object registered under id 40.
    EXPECT_EQ(HookStep::findExit(), ThingUtil::instance().getThingById(40).get());
}

}  // namespace
