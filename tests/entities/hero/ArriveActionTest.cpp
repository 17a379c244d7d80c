/*
 * Checks the actions a hero runs on reaching a place, and the automatic battle and walk that these
 * actions start, stop or clear. The tests call exce directly, so an action runs without a walk
 * before it; one that is still waiting sits in the hero's _actionVo. HookControl, GlobalVar and
 * PlayerData hold the shared state, and HOOK_STATE_CHANGE events show how often it switched. Time
 * limits are tested by moving the manual clock, so the order of clock steps and calls matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeroFixture.h"
#include "combat/autobattle/QOR_HookMonsterAction.h"
#include "core/AppFacade.h"
#include "engine/scene/GameObject.h"
#include "entities/hero/ClientPlayer.h"
#include "entities/hero/QOR_CollectArriveAction.h"
#include "entities/hero/QOR_FightArriveAction.h"
#include "entities/hero/QOR_JumpArriveAction.h"
#include "entities/hero/QOR_MoveArriveAction.h"
#include "entities/hero/QOR_MoveToNpcAction.h"
#include "entities/hero/QOR_TalkArriveAction.h"
#include "entities/hero/QOR_WaitArriveAction.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/SceneObjData.h"
#include "world/GameWorld.h"

namespace {

using engine::Vector2;

// AppFacade is shared by the whole program, so it is reset on both sides of a test, and before the
// base fixture is torn down.
class ArriveActionTest : public HeroTest {
  protected:
    void SetUp() override {
        HeroTest::SetUp();
        AppFacade::reset();
    }
    void TearDown() override {
        AppFacade::reset();
        HeroTest::TearDown();
    }
    // An automatic walk in progress.
    static void autoWalk() { HookControl::Instance().setWalkTarget(kScene, 4, 5, 9, 1, 2); }
    // Cleared means the walking flag is off and both map and target are 0. The position is left
    // out on purpose, since clearing keeps it.
    static bool autoWalkCleared() {
        const QOR_WalkTargetData& walk = HookControl::Instance().walkTargetData();
        return !GlobalVar::walking && walk.map_id == 0 && walk.targetId == 0;
    }
    // Added through ThingUtil, because the actions know an NPC only by its id and look it up
    // there.
    static std::shared_ptr<AnimalPlayer> npc(std::int64_t id, Vector2 at) {
        auto record = std::make_shared<MonsterData>();
        record->roleId = id;
        record->kind = AnKind::NPC;
        record->px = at.x;
        record->py = at.y;
        return ThingUtil::instance().addAnimal(record);
    }
};

TEST_F(ArriveActionTest, EveryHeroActionButTheMoveEndsTheAutomaticWalk) {
    RolePlayer& h = hero(1.5f, 1.5f);
    struct Case {
        const char* name;
        ArriveAction action;
        bool stopsWalk;
    };
    auto collect = std::make_shared<SceneObjData>();
    collect->roleId = 42;
    collect->cid(std::string("77"));
    // No entity has the id 500, so the talk, fight and NPC cases run into a missing target and
    // still have to end the walk. The move stands last because its path is read after the loop.
    const Case cases[] = {
        {"base", std::make_shared<QOR_ArriveActionVo>(), true},
        {"wait without next", std::make_shared<QOR_WaitArriveAction>(nullptr), true},
        {"talk to nobody", std::make_shared<QOR_TalkArriveAction>(500), true},
        {"fight nobody", std::make_shared<QOR_FightArriveAction>(500), true},
        {"npc gone", std::make_shared<QOR_MoveToNpcAction>(500, nullptr), true},
        {"collect", std::make_shared<QOR_CollectArriveAction>(collect), true},
        {"move", std::make_shared<QOR_MoveArriveAction>(1.5f, 4.5f, nullptr), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh walk, as the case before it has normally just cleared it.
        autoWalk();
        events.clear();
        c.action->exce(h);
        EXPECT_EQ(autoWalkCleared(), c.stopsWalk);
        EXPECT_FLOAT_EQ(HookControl::Instance().walkTargetData().posx, 4) << "the place stays";
    }
    EXPECT_EQ(walkEnd(h), (Vector2{1.5f, 4.5f})) << "the move action walks on";
}

TEST_F(ArriveActionTest, TheCollectActionAsksTheScripts) {
    RolePlayer& h = hero();
    auto point = std::make_shared<SceneObjData>();
    point->roleId = 42;
    point->cid(std::string("77"));
    QOR_CollectArriveAction action(point);
    events.clear();
    EXPECT_EQ(action.next, nullptr);
    EXPECT_FLOAT_EQ(action.range, 0);
    action.exce(h);
    // The order matters: the base step ends the automatic walk first, and only then are the
    // scripts asked to collect.
    EXPECT_EQ(events, (std::vector<std::string>{"HOOK_STATE_CHANGE", "CLICK_COLLECT_ITEM"}));
}

TEST_F(ArriveActionTest, AWaitActionRunsItsNextAtOnceAndTheMoveToNpcWalksToWhereItStands) {
    RolePlayer& h = hero(1.5f, 1.5f);
    npc(500, {2.5f, 5});
    auto probe = std::make_shared<Probe>();
    QOR_WaitArriveAction wait(std::make_shared<QOR_MoveToNpcAction>(500, probe));
    // Both actions run within this one call: the wait passes straight on to its next, which looks
    // up NPC 500 and walks to it. The probe is handed to the hero for his arrival, so it has not
    // run yet.
    wait.exce(h);
    EXPECT_EQ(walkEnd(h), (Vector2{2.5f, 5}));
    EXPECT_EQ(h._actionVo, probe);
    EXPECT_EQ(probe->runs, 0);
}

TEST_F(ArriveActionTest, TheTalkActionStopsTheWalkAgainOnlyNearTheNpc) {
    RolePlayer& h = hero(1.5f, 1.5f);
    // The hero stands at y 1.5, so the distance is 3.8 - 1.5 = 2.3; after his step to 1.7 it is
    // 2.1.
    npc(500, {1.5f, 3.8f});
    int changes = 0;
    MsgUtil::addEventListener("HOOK_STATE_CHANGE", MsgUtil::funcDelegate::withKey(
                                                       engine::DelegateKey::named(this, "hook"),
                                                       [&changes](const std::any&) { ++changes; }));
    QOR_TalkArriveAction talk(500);
    EXPECT_FLOAT_EQ(talk.range, 2);
    talk.exce(h);
    EXPECT_EQ(changes, 1) << "2.3 away: the base step only";
    h.setPosPoint(1.5f, 1.7f);
    // 2.1 still counts as near although the action's range is 2, so the check leaves some slack.
    // Near the NPC a run gives two changes, one from the base step and one more, taking the count
    // from 1 to 3.
    talk.exce(h);
    EXPECT_EQ(changes, 3) << "2.1 away: the walk stops once more";
    ThingUtil::instance().removeThing(500);
    talk.exce(h);
    EXPECT_EQ(changes, 4) << "the NPC gone";
    // The teardown's stop would tell a counter that is gone by then.
    MsgUtil::removeEventListener("HOOK_STATE_CHANGE");
}

TEST_F(ArriveActionTest, TheJumpActionTakesItsSpeedsFromTheCommonTable) {
    // The table holds hundredths: 450 becomes 4.5 and 120 becomes 1.2. It has to be loaded before
    // the action is built, since the speeds are in its fields right after construction.
    loadTables({{"common_cfg", R"({"map_jump_speed": {"value": 450},
                                   "map_jump_acc": {"value": 120}})"}});
    QOR_JumpArriveAction jump(4.5f, 1.5f, 7, nullptr, true);
    EXPECT_FLOAT_EQ(jump.jumpSpeed, 4.5f);
    EXPECT_FLOAT_EQ(jump.jumpAcc, 1.2f);
    EXPECT_EQ(jump.index, 7);
}

TEST_F(ArriveActionTest, TheHookMonsterActionStartsTheHunt) {
    RolePlayer& h = hero();
    HookControl& hook = HookControl::Instance();
    QOR_HookMonsterAction(66, 3).exce(h);
    EXPECT_TRUE(GlobalVar::hooking);
    EXPECT_EQ(hook.getMonsterTarget(), "66");
    EXPECT_EQ(hook.taskType(), 3);
    // Stopping clears the target 66 and lets the next action start a battle anew; a start on a
    // running battle would not switch it on again.
    hook.Stop();
    QOR_HookMonsterAction(0, 0).exce(h);
    EXPECT_TRUE(GlobalVar::hooking);
    EXPECT_FALSE(hook.getMonsterTarget()) << "0 hunts anything";
    EXPECT_EQ(hook.taskType(), 3) << "a task type, once given, stays";
}

TEST_F(ArriveActionTest, ARobotRunsOnlyItsWalksAndJumps) {
    hero();
    auto record = std::make_shared<UsData>();
    record->roleId = -3;
    record->kind = AnKind::PLAYER;
    record->px = 1.5f;
    record->py = 1.5f;
    record->spd(1);
    auto robot = std::make_shared<ClientPlayer>();
    robot->data(record);
    // The automatic walk belongs to the hero. Run on a hero, the talk and wait actions would clear
    // it, so the walking flag shows that they did nothing for the robot.
    autoWalk();
    QOR_TalkArriveAction(500).exce(*robot);
    QOR_WaitArriveAction(nullptr).exce(*robot);
    EXPECT_TRUE(GlobalVar::walking) << "nothing but walks and jumps acts on a robot";
    QOR_MoveArriveAction(1.5f, 4.5f, nullptr).exce(*robot);
    ASSERT_FALSE(robot->walkPath.empty());
    EXPECT_EQ(robot->walkPath.back(), (Vector2{1.5f, 4.5f}));
    QOR_JumpArriveAction(1.5f, 2.5f, 1, nullptr, true).exce(*robot);
    EXPECT_TRUE(robot->actionControl.isDoingAction(ActionSlot::STATE_JUMP));
}

TEST_F(ArriveActionTest, LandingOnAMapRunsTheActionOnlyWhereTheMapTypeIsOne) {
    RolePlayer& h = hero();
    engine::GameObject* object = engine::GameObject::create("world");
    auto* world = object->addComponent<GameWorld>();
    GlobalVar::gameWorld = engine::Ref<GameWorld>(world);
    // The second value is how often the waiting action should run after landing on that scene:
    // once for kScene, not at all for 11 and 99.
    for (const auto& [scene, runs] : {std::pair{kScene, 1}, std::pair{11, 0}, std::pair{99, 0}}) {
        SCOPED_TRACE(scene);
        world->currSceneId = scene;
        auto probe = std::make_shared<Probe>();
        h._actionVo = probe;
        // A collect state is put in place so the test can see that landing ends it. That and the
        // dropped action hold for all three scenes, whether the action ran or not.
        h.actionControl.setActionState(ActionSlot::STATE_COLLECT, true, true, true, true, true,
                                       true, -1);
        h.OnChangeMap();
        EXPECT_EQ(probe->runs, runs);
        EXPECT_EQ(h._actionVo, nullptr);
        EXPECT_FALSE(h.actionControl.isDoingAction(ActionSlot::STATE_COLLECT));
    }
    // The global is cleared before the object goes, so that no later test finds a destroyed world
    // through it.
    GlobalVar::gameWorld = nullptr;
    engine::Object::destroyImmediate(object);
}

TEST_F(ArriveActionTest, TheStopCommandWithoutAHeroOnlyStopsTheBattle) {
    HookControl::Instance().Start(1);
    // Sent while no hero exists, so the command has to get past the missing hero and still stop
    // the battle.
    AppFacade::getInstance().sendNotification("PLAYER_STOP");
    EXPECT_FALSE(GlobalVar::hooking);
    RolePlayer& h = hero();
    h._actionVo = std::make_shared<Probe>();
    // Other notifications must leave the hero alone: his waiting action stays and his moves are
    // not locked.
    for (const char* other : {"PLAYER_MOVE", "ADD_ONE_BUFF"})
        AppFacade::getInstance().sendNotification(other);
    EXPECT_NE(h._actionVo, nullptr);
    EXPECT_EQ(h.stopMoveTime, 0);
}

TEST_F(ArriveActionTest, TheAutomaticBattleStartsStopsAndKeepsItsClocks) {
    RolePlayer& h = hero();
    HookControl& hook = HookControl::Instance();
    int changes = 0;
    MsgUtil::addEventListener("HOOK_STATE_CHANGE", MsgUtil::funcDelegate::withKey(
                                                       engine::DelegateKey::named(this, "hook"),
                                                       [&changes](const std::any&) { ++changes; }));
    // The selection at the start is remembered in StartHookSelectedId. Stopping sets that back to
    // -1 and the selection itself to 0.
    PlayerData::getInstance().setSelectedId(9);
    hook.Start(3);
    hook.Start(0);
    EXPECT_EQ(changes, 1) << "a start while running changes only the task type";
    EXPECT_EQ(PlayerData::getInstance().StartHookSelectedId, 9);
    hook.setMonsterTarget("66");
    hook.SetCollectState(2);
    hook.Stop();
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(GlobalVar::hooking);
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 0);
    EXPECT_EQ(PlayerData::getInstance().StartHookSelectedId, -1);
    EXPECT_FALSE(hook.getMonsterTarget());
    EXPECT_EQ(hook.GetCollectState(), 0);
    // The target and the collect state were reset by the stop, but the task type outlives it. The
    // earlier Start(0) did not overwrite the 3 either.
    EXPECT_EQ(hook.taskType(), 3);
    hook.Stop();
    EXPECT_EQ(changes, 2) << "stopping a stopped battle does nothing";

    // The step clock: a negative time is taken, another added; the move clock restarts.
    engine::Time::advanceManualClock(5);
    // A spaced move stamps the move clock with the current time, 5 here, which gives resetHookTime
    // something to clear.
    hook.hookMoveTo(Vector2{1.5f, 4.5f});
    EXPECT_FLOAT_EQ(hook.lastMoveTime(), 5);
    hook.resetHookTime(-0.3f);
    EXPECT_FLOAT_EQ(hook.lastHookTime(), -0.3f);
    EXPECT_FLOAT_EQ(hook.lastMoveTime(), 0);
    // A positive time is added to what is there: -0.3 + 0.7 = 0.4.
    hook.resetHookTime(0.7f);
    EXPECT_FLOAT_EQ(hook.lastHookTime(), 0.4f);
    // The control clock follows another rule: a negative value stands for the current time, 5, and
    // any other shown here, such as 2, is taken as it is.
    hook.resetControlTime(-1);
    EXPECT_FLOAT_EQ(hook.lastControlTime(), 5);
    hook.resetControlTime(2);
    EXPECT_FLOAT_EQ(hook.lastControlTime(), 2);

    // The hero dies while hooking: the step stops the battle, the revival restarts it.
    hook.Start(0);
    // Health 0 alone changes nothing yet; the ticks that follow run the step that notices it,
    // stops the battle and sets the mark CheckRevivedHook relies on.
    h.usData()->hp(0);
    tick(3);
    EXPECT_FALSE(GlobalVar::hooking);
    EXPECT_TRUE(hook.m_IsHookingBeforeDead);
    hook.Stop();
    EXPECT_TRUE(hook.m_IsHookingBeforeDead) << "a stopped battle keeps the mark";
    hook.CheckRevivedHook();
    EXPECT_TRUE(GlobalVar::hooking);
    EXPECT_EQ(hook.taskType(), 3);
}

TEST_F(ArriveActionTest, SpacedMovesGoAtMostEveryThreeSeconds) {
    RolePlayer& h = hero(1.5f, 1.5f);
    HookControl& hook = HookControl::Instance();
    // Ten seconds on the clock put the first move clear of the three-second limit.
    engine::Time::advanceManualClock(10);
    hook.hookMoveTo(Vector2{1.5f, 4.5f});
    EXPECT_EQ(walkEnd(h), (Vector2{1.5f, 4.5f}));
    engine::Time::advanceManualClock(3);
    hook.hookMoveTo(Vector2{0.5f, 1.5f});
    EXPECT_EQ(walkEnd(h), (Vector2{1.5f, 4.5f})) << "3 s is not enough";
    // The limit has to be exceeded, not just met: 13.00 - 10 = 3 is refused and 13.01 - 10 = 3.01
    // goes through. The refused call must not restamp the clock, or this one would be only 0.01 s
    // after it.
    engine::Time::advanceManualClock(0.01);
    hook.hookMoveTo(Vector2{0.5f, 1.5f});
    EXPECT_EQ(walkEnd(h), (Vector2{0.5f, 1.5f}));
}

TEST_F(ArriveActionTest, TheWalkTargetClearsItsTargetButKeepsItsPlace) {
    QOR_WalkTargetData target;
    // The arguments are map, place, target, kind, spType and task type. None of them is 0, so each
    // check below tells a cleared field from a kept one.
    target.initData(20, 3.5f, 4.5f, 77, 1, 2, 9);
    target.clear();
    EXPECT_EQ(target.map_id, 0);
    EXPECT_EQ(target.targetId, 0);
    EXPECT_EQ(target.spType, 0);
    EXPECT_FLOAT_EQ(target.posx, 3.5f);
    EXPECT_FLOAT_EQ(target.posy, 4.5f);
    EXPECT_EQ(target.kind, 1);
    EXPECT_EQ(target.taskType, 9);
}

}  // namespace
