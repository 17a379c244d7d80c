/*
 * Checks the hero's jumps, rushes, mount changes, sitting, collecting and death by their visible
 * results: packets at the gateway, script events, collected effects and the hero's record. Jumps
 * and rushes are started directly and then ticked until a Probe action reports that they have
 * ended and where. Packets are read in the order sent, so a test must take each earlier one before
 * it can check the next. HeroEventTest adds an observer that records the panels asked to open or
 * close.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HeroFixture.h"
#include "combat/battle/FightControl.h"
#include "combat/effects/QOR_EffectManager.h"
#include "combat/effects/QOR_ResidueShadowManager.h"
#include "core/AppFacade.h"
#include "data/QOR_ConfigManager.h"
#include "engine/facade/View.h"
#include "entities/records/SceneObjData.h"
#include "ui/QOR_WinParam.h"
#include "world/GameWorld.h"
#include "world/QOR_MapConfigData.h"

namespace {

using engine::Vector2;

class HeroJumpTest : public HeroTest {};

TEST_F(HeroJumpTest, QuickJumpsStepThroughFourFiveSixAndAPauseStartsAgain) {
    RolePlayer& h = hero(1.5f, 1.5f);
    std::vector<std::int32_t> steps;
    for (int i = 0; i < 4; ++i) {
        // The step is noted before the jump, because the jump itself moves it on: 4, 5, 6 and back
        // to 4.
        steps.push_back(h._jumpOverStep);
        h.JumpOver(1.5f, 2.5f, nullptr);
        tick();
    }
    EXPECT_EQ(steps, (std::vector<std::int32_t>{4, 5, 6, 4}));
    // The jump skill's default action time is 1 s: the chain resets 2 s after the last jump.
    tick(90);
    EXPECT_EQ(h._jumpOverStep, 5);
    tick(20);
    EXPECT_EQ(h._jumpOverStep, 4);
}

TEST_F(HeroJumpTest, AJumpSendsItsCommandAndItsLandingRunsTheAction) {
    RolePlayer& h = hero(1.5f, 1.5f);
    connect();
    // The target goes out in hundredths, 450 (c2 01) and 150 (96), and the fractions of 15.9 and
    // 42.1 are cut to 15 and 42. The final -1 is not in the packet: its 20 bytes hold just the
    // five numbers before it.
    h.jumpTo({4.5f, 1.5f}, 15.9f, 42.1f, 5, -1);
    EXPECT_EQ(nextPacket(),
              "03 00 02 14 00 c2 01 00 00 96 00 00 00 0f 00 00 00 2a 00 00 00 05 00 00 00");
    h.cancelJumpAndRushActions();

    auto probe = std::make_shared<Probe>();
    // Added by hand so that its absence after the landing shows that landing removes it.
    QOR_ResidueShadowManager::getInstance().addResidueShadow(GlobalVar::roleId, 0.1f);
    h.JumpOver(1.5f, 3.5f, probe);
    EXPECT_NE(nextPacket(), "none") << "the chained jump goes through the hero's jump";
    for (int i = 0; i < 80 && probe->runs == 0; ++i) tick();
    EXPECT_EQ(probe->runs, 1);
    // The action must see the hero exactly on the landing point, so the position is settled before
    // the action runs.
    EXPECT_EQ(probe->at, (Vector2{1.5f, 3.5f}));
    EXPECT_FALSE(QOR_ResidueShadowManager::getInstance().dic.contains(GlobalVar::roleId));
    EXPECT_EQ(h.fightControl->jumpCount(), 0);
    const std::string stop = nextPacket();
    EXPECT_EQ(stop.substr(0, 5), "01 00") << "the landing's stop packet";
}

// The action effects asked for in this step, by name, with whether the hero owns and is aimed at.
std::vector<std::string> collectedEffects(const RolePlayer& hero) {
    std::vector<std::string> names;
    for (const QOR_EffectCollectData& effect : QOR_EffectManager::getInstance().collectList) {
        // The effects hold their entities weakly. An entity that is gone locks to null and simply
        // gets no suffix.
        const auto self = effect.self.lock();
        const auto target = effect.target.lock();
        names.push_back(effect.eid + (self.get() == &hero ? " by hero" : "") +
                        (target.get() == &hero ? " at hero" : ""));
    }
    return names;
}

TEST_F(HeroJumpTest, JumpsShowTheLightStepUnlessSwimmingAndLevelsShowTheirEffect) {
    RolePlayer& h = hero(1.5f, 1.5f);
    connect();
    // Effects collected earlier, for instance while the hero was made, would otherwise be counted
    // as the jump's.
    QOR_EffectManager::getInstance().collectList.clear();
    h.jumpTo({4.5f, 1.5f}, 15, 40, 5, -1);
    EXPECT_EQ(collectedEffects(h), (std::vector<std::string>{"qinggong by hero"}));
    EXPECT_NE(nextPacket(), "none");
    h.cancelJumpAndRushActions();

    QOR_EffectManager::getInstance().collectList.clear();
    h.curMountId = 1;
    h.usData()->mountsData = 1;
    // The rest of the test means nothing unless mount 1 really counts as swimming, so it stops
    // here if not.
    ASSERT_EQ(h.getRideState(), RideState::Swim);
    h.jumpTo({1.5f, 1.5f}, 15, 40, 5, -1);
    EXPECT_TRUE(collectedEffects(h).empty());
    EXPECT_NE(nextPacket(), "none") << "the swimmer's jump is still sent";

    QOR_EffectManager::getInstance().collectList.clear();
    h.playLevelUpEffect();
    EXPECT_EQ(collectedEffects(h), (std::vector<std::string>{"levelUP by hero at hero"}));
}

TEST_F(HeroJumpTest, ARushToATargetSendsTheFightStateFirstAndEndsInTheAction) {
    RolePlayer& h = hero(1.5f, 1.5f);
    connect();
    auto probe = std::make_shared<Probe>();
    h.rushTo({1.5f, 4.5f}, probe);
    // The fight state must reach the server before the rush. The rush packet then carries 150 (96)
    // and 450 (c2 01), the target in hundredths.
    EXPECT_EQ(nextPacket(), "03 00 04 01 00 01");
    EXPECT_EQ(nextPacket(), "03 00 03 09 00 96 00 00 00 c2 01 00 00 01");
    EXPECT_EQ(h.usData()->fight_state, 1);
    EXPECT_TRUE(QOR_ResidueShadowManager::getInstance().dic.contains(GlobalVar::roleId));
    // The shadow lasts as long as the rush: present just after the start, gone once the action has
    // run.
    for (int i = 0; i < 50 && probe->runs == 0; ++i) tick();
    EXPECT_EQ(probe->runs, 1);
    EXPECT_FALSE(QOR_ResidueShadowManager::getInstance().dic.contains(GlobalVar::roleId));
    // Already fighting: the rush goes alone.
    h.rushTo({1.5f, 1.5f}, nullptr);
    const std::string next = nextPacket();
    EXPECT_EQ(next.substr(0, 8), "01 00 96") << "the first rush's stop packet";
    // This would begin with 03 00 04 if the fight state were sent a second time.
    EXPECT_EQ(nextPacket().substr(0, 8), "03 00 03");
}

TEST_F(HeroJumpTest, TheJumpSkillLandsAheadOrAcrossTheGapInFront) {
    RolePlayer& h = hero(1.0f, 1.5f);
    h.direction(0);
    EXPECT_NEAR(h.getJumpTargetPoint(1).x, 1.97f, 1e-3) << "open ground";
    // At the edge of the gap of column 3: the near edge of the ground beyond it.
    h.setPosPoint(2.98f, 1.5f);
    // A plain jump adds 0.97, as above, and would end at 3.95 inside the blocked column from 3 to
    // 4. The target is therefore moved on to just past 4.
    const Vector2 across = h.getJumpTargetPoint(1);
    EXPECT_NEAR(across.x, 4.05f, 0.011f);
    EXPECT_NEAR(across.y, 1.5f, 1e-4);
}

TEST_F(HeroJumpTest, TheStateRuleChangesTheMount) {
    RolePlayer& h = hero();
    h.loadState = 2;  // as with a loaded body
    QOR_ConfigManager::getInstance().putTable("global_cfg", engine::Json::object());
    struct Case {
        const char* name;
        std::int32_t mount;
        std::int32_t sword;
        std::int32_t fight, jump, force, swim;
        std::int32_t mountAfter;
    };
    // Each row gives the mount and sword before the call, the four states passed to setState and
    // the mount expected after it. Mount 1 belongs to the water, 4001 is a seat, 5 a horse and
    // 10001 the sword. A fight trades the horse for the sword, dismounts with sword 0 and changes
    // nothing with -1, but a seated hero just stands up.
    const Case cases[] = {
        {"into the water", 0, 0, 0, 0, 0, 1, 1},
        {"out of the water", 1, 0, 0, 0, 0, 0, 0},
        {"a fight while seated", 4001, 10001, 1, 0, 0, 0, 0},
        {"a fight on a horse", 5, 10001, 1, 0, 0, 0, 10001},
        {"a fight on a horse without a sword", 5, 0, 1, 0, 0, 0, 0},
        {"a sword of -1 keeps the horse", 5, -1, 1, 0, 0, 0, 5},
        {"a map jump on a horse", 5, 10001, 0, 1, 0, 0, 10001},
        {"flying", 0, 10001, 0, 0, 1, 0, 10001},
        {"a fight on foot", 0, 10001, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a state left by the row before could make the new call look like no change.
        h.curFightState = h.curMapJumpState = h.curMapForcetate = 0;
        h.curSwimState = c.mount == 1 ? 1 : 0;
        // The current mount and the one in the record are set together, so each row starts from a
        // settled mount.
        h.curMountId = c.mount;
        h.usData()->mountsData = c.mount;
        GlobalVar::swordId = c.sword;
        h.setState(c.fight, c.jump, c.force, c.swim, false);
        EXPECT_EQ(h.usData()->mountsData, c.mount == c.mountAfter ? c.mount : c.mountAfter);
        EXPECT_EQ(h.curFightState, c.fight);
        EXPECT_EQ(h.curSwimState, c.swim);
    }
    // A dead hero dismounts without storing the states.
    h.curFightState = 0;
    h.curMountId = 5;
    h.usData()->mountsData = 5;
    h.usData()->hp(0);
    h.setState(1, 0, 0, 0, false);
    EXPECT_EQ(h.usData()->mountsData, 0);
    EXPECT_EQ(h.curFightState, 0);
}

TEST_F(HeroJumpTest, TheSeatTimerStartsFromTheSeatLevelAndSeatsTheHero) {
    RolePlayer& h = hero();
    QOR_ConfigManager::getInstance().putTable("global_cfg",
                                              {{"role_heroseat_open_lv", {{"IntegerValue", 20}}}});
    // The seat is the first one while none has been chosen.
    h.usData()->lvl(19);
    h.ResetTimerToSit();
    // 1010 ticks are 20.2 s, longer than the timer needs, so only the level can be what keeps the
    // hero standing.
    tick(1010);
    EXPECT_EQ(h.usData()->mountsData, 0) << "below the seat level";
    h.usData()->lvl(20);
    h.ResetTimerToSit();
    // The timer runs for 20 s: 998 ticks are 19.96 s, and five more make 20.06 s.
    tick(998);
    EXPECT_EQ(h.usData()->mountsData, 0);
    tick(5);
    EXPECT_EQ(h.usData()->mountsData, UsData::kFirstSeat);
    // Standing up by hand does not start the timer again: 22 s later the hero is still not seated.
    h.usData()->mountsData = 0;
    tick(1100);
    EXPECT_EQ(h.usData()->mountsData, 0) << "once";
}

TEST_F(HeroJumpTest, AttacksAndCollectsTellTheScripts) {
    RolePlayer& h = hero();
    auto point = std::make_shared<SceneObjData>();
    point->roleId = 42;
    point->cid(std::string("77"));
    // Events from making the hero are dropped so that the list below holds what the collect alone
    // reports.
    events.clear();
    h.startCollect(*point);
    EXPECT_EQ(events, (std::vector<std::string>{"CLICK_COLLECT_ITEM"}));
    // Puts the hero into the collect action directly, so that the cancel has something to end.
    h.actionControl.setActionState(ActionSlot::STATE_COLLECT, false, false, false, false, false,
                                   false, -1);
    int hidden = 0;
    MsgUtil::addEventListener(
        "HIDE_SCH_PANEL", MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "hide"),
                                                         [&hidden](const std::any&) { ++hidden; }));
    h.cancelCollect();
    EXPECT_FALSE(h.actionControl.isDoingAction(ActionSlot::STATE_COLLECT));
    EXPECT_EQ(hidden, 1);
}

class HeroEventTest : public HeroTest {
  protected:
    void SetUp() override {
        HeroTest::SetUp();
        AppFacade::reset();
        AppFacade::getInstance().view().addObserver(
            "WIN_SHOW_HIDE",
            engine::NotificationObserver::withKey(
                engine::DelegateKey::named(this, "win"), [this](const engine::Notification& n) {
                    // The pointer form of any_cast gives null for a body of another type, so such
                    // notifications are passed over without an exception.
                    if (const auto* panel = std::any_cast<QOR_WinParam>(&n.body()))
                        panels.push_back(panel->type + "/" + std::to_string(panel->action));
                }));
    }
    void TearDown() override {
        // The observer captures this fixture, so it must be gone before the fixture is.
        AppFacade::reset();
        HeroTest::TearDown();
    }
    std::vector<std::string> panels;
};

TEST_F(HeroEventTest, DeathOpensThePanelUnlessTheSceneForbidsRevivalAndDropsTheAction) {
    QOR_ConfigManager::getInstance().putTable(
        "scenes_cfg", {{"10", {{"maptype", 1}}}, {"11", {{"no_revive", 1}}}});
    // Map data read from the base fixture's scenes_cfg must not outlive the table replaced above.
    QOR_MapConfigData::reset();
    for (const auto& [scene, opens] : {std::pair{kScene, true}, std::pair{11, false}}) {
        SCOPED_TRACE(scene);
        panels.clear();
        RolePlayer& h = hero(1.5f, 1.5f);
        // hero() places the hero in scene 10 both times, so the record's scene is what decides
        // about the panel.
        h.usData()->scene_id = scene;
        // Gives the hero a path and a waiting action, so that the checks after the death have
        // something to find dropped.
        h.moveTo(Vector2{1.5f, 4.5f}, std::make_shared<Probe>());
        h.usData()->hp(0);
        h.PlayDeadEffect();
        EXPECT_EQ(panels.empty(), !opens);
        if (opens) {
            EXPECT_EQ(panels.front(), "PLAYER_DEAD_WINDOW/1");
        }
        EXPECT_EQ(h._actionVo, nullptr);
        EXPECT_TRUE(h.walkPath.empty());
    }
}

TEST_F(HeroEventTest, FlyingReappliesTheStatesUnlessRiding) {
    RolePlayer& h = hero();
    h.loadState = 2;
    GlobalVar::swordId = 10001;
    // On foot, the flying state puts the hero on the sword in GlobalVar::swordId, as in the flying
    // row of the mount table.
    h.setFlyMountState(true);
    EXPECT_EQ(h.usData()->map_force_state, 1);
    EXPECT_EQ(h.usData()->mountsData, 10001) << "the flying sword";
    // Only the force state goes back to 0. The sword stays until something else changes the mount.
    h.setFlyMountState(false);
    EXPECT_EQ(h.usData()->map_force_state, 0);
    EXPECT_EQ(h.usData()->mountsData, 10001) << "landing re-applies nothing";
}

}  // namespace
