/*
 * Drives the hero's fight control through useSkill on a clock the tests move with wait() and
 * tick(), then checks the messages sent, the hero's action state and the recorded attack. Tests
 * that read messages call connect() first and take them off one by one with nextAttack() or
 * nextBattle(). Unless moved, the hero stands at (5, 5), so the positions of the monsters give the
 * distances. Time matters between requests: too short a wait gets a request dropped or queued
 * instead of run. The area searches of FightControl are also called directly, without a skill.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>

#include "FightFixture.h"
#include "combat/battle/QOR_AttackVO.h"
#include "core/QOR_MathUtil.h"
#include "entities/hero/QOR_FightArriveAction.h"
#include "entities/records/AnData.h"
#include "entities/records/SceneObjData.h"

namespace {

using engine::Vector2;

class BattleControlTest : public FightTest {};

TEST_F(BattleControlTest, RequestsAreSpacedQueuedAndReplacedWhileAnAttackRuns) {
    connect();
    addMonster(500, 7, 5);
    // 207 keeps the hero busy 0.1 s: 0.2 s later nothing runs, and the spacing drops the request.
    fight().useSkill(207, 0, false, true);
    ASSERT_EQ(nextAttack()->skill, 207);
    wait(0.2);
    fight().useSkill(207, 0, false, true);
    // Dropped means not queued either: nothing is left to run later.
    EXPECT_EQ(fight().nextSkill(), 0);
    EXPECT_TRUE(noMore(C2SBattleCMD::eSkillAttack));

    // The base skill runs a second; requests meanwhile are queued, the latest one wins.
    wait(0.2);
    fight().useSkill(kBase, 500, false, true);
    const auto base = nextAttack();
    ASSERT_TRUE(base);
    EXPECT_EQ(base->skill, kBase);
    EXPECT_EQ(base->target, 500);
    // The direction is sent as a unit vector times 100; the monster lies straight along x, which
    // gives 100 and 0.
    EXPECT_EQ(base->dx, 100);
    EXPECT_EQ(base->dy, 0);
    wait(0.2);
    fight().useSkill(200, 500, false, true);
    // This follows the request for 200 with no wait and still replaces it, so the spacing does not
    // hold back requests made while an attack runs.
    fight().useSkill(202, 500, false, true);
    EXPECT_EQ(fight().nextSkill(), 202);
    // This makes 0.9 s since the base skill started, so it still runs; the next wait takes it to
    // 1.1 s and the queued skill goes out.
    wait(0.7);
    EXPECT_TRUE(noMore(C2SBattleCMD::eSkillAttack));
    wait(0.2);
    const auto queued = nextAttack();
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->skill, 202);
    // The queued use looks its target up again.
    EXPECT_EQ(queued->target, 500);
    EXPECT_EQ(fight().nextSkill(), 0);
}

TEST_F(BattleControlTest, TheBaseComboCyclesAndAPauseRestartsItOneAttackLate) {
    connect();
    addMonster(500, 7, 5);
    std::vector<std::int32_t> steps;
    const auto attackNow = [&] {
        fight().useSkill(kBase, 500, false, true);
        // A step of -1 stands for an attack that was not sent, so the final comparison fails
        // instead of a null being dereferenced.
        const auto sent = nextAttack();
        steps.push_back(sent ? sent->step : -1);
    };
    for (int i = 0; i < 4; ++i) {
        attackNow();
        // 1.2 s outlasts the one second of the base skill, so the next request starts at once and
        // is not queued.
        wait(1.2);
    }
    wait(3);
    attackNow();
    wait(1.2);
    attackNow();
    // The first four attacks cycle 1, 2, 3, 1. The one after the long pause still sends 2, and
    // only the one after that starts again at 1 where an unbroken combo would send 3.
    EXPECT_EQ(steps, (std::vector<std::int32_t>{1, 2, 3, 1, 2, 1}));
}

TEST_F(BattleControlTest, InTheAirOnlyTheDoubleJumpChainsAndLandingClearsTheCount) {
    connect();
    fight().useSkill(kJump, 0, false, true);
    EXPECT_TRUE(made->actionControl.isDoingAction(ActionSlot::STATE_JUMP));
    // Skills other than the jump wait for the landing.
    wait(0.35);
    fight().useSkill(kBase, 0, false, true);
    // The second jump is accepted although no time has passed since the refused base skill.
    fight().useSkill(kJump, 0, false, true);
    EXPECT_EQ(fight().jumpCount(), 2);
    wait(0.35);
    // A third jump in the same flight is refused, so the count stays at 2.
    fight().useSkill(kJump, 0, false, true);
    EXPECT_EQ(fight().jumpCount(), 2);
    // Neither the refused base skill nor the jump skill sent a skill attack.
    EXPECT_TRUE(noMore(C2SBattleCMD::eSkillAttack));
    wait(1.5);
    EXPECT_FALSE(made->actionControl.isDoingAction(ActionSlot::STATE_JUMP));
    EXPECT_EQ(fight().jumpCount(), 0);

    // Standing, the count does not matter; forbidden attacks forbid jumping.
    for (int i = 0; i < 3; ++i) {
        // Ending the jump state by hand puts the hero on its feet without the landing that clears
        // the count, so the count climbs to 3.
        made->actionControl.disableActionState(ActionSlot::STATE_JUMP);
        fight().useSkill(kJump, 0, false, true);
        wait(0.35);
    }
    EXPECT_EQ(fight().jumpCount(), 3);
    made->actionControl.disableActionState(ActionSlot::STATE_JUMP);
    made->usData()->canAttack = false;
    // The hero stands and 0.35 s have passed, as before each accepted jump above, so only
    // canAttack can be what refuses this one.
    fight().useSkill(kJump, 0, false, true);
    EXPECT_EQ(fight().jumpCount(), 3);
}

TEST_F(BattleControlTest, WithoutTargetTheAttackFacesAheadAndSelfSkillsAimAtTheHero) {
    connect();
    made->direction(90);
    fight().useSkill(kBase, 0, false, true);
    const auto alone = nextAttack();
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->target, 0);
    EXPECT_EQ(alone->dx, 0);
    // Facing 90 degrees is the unit vector (0, 1), sent as 0 and 100.
    EXPECT_EQ(alone->dy, 100);
    EXPECT_TRUE(made->usData()->attacking->targets.empty());

    // A monster in range does not matter to a skill cast on the hero.
    addMonster(500, 6, 5);
    wait(1.2);
    fight().useSkill(201, 500, false, true);
    const auto self = nextAttack();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->skill, 201);
    // The request names 500, but the hero's own id goes out with a zero direction, and the monster
    // does not become selected.
    EXPECT_EQ(self->target, 77);
    EXPECT_EQ(self->dx, 0);
    EXPECT_EQ(self->dy, 0);
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 0);
}

TEST_F(BattleControlTest, ARequestWithoutTargetSelectsTheNearestFitEntity) {
    connect();
    addMonster(500, 9, 5);
    // The nearest monster, 2 units away against 4 and 11, is added second, so the order of adding
    // cannot explain the choice.
    addMonster(501, 7, 5);
    addMonster(502, 16, 5);
    fight().useSkill(kBase, 0, false, true);
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 501);
    EXPECT_EQ(nextAttack()->target, 501);
}

TEST_F(BattleControlTest, AreaSkillsStrikeLocallyUnlessTheServerPicks) {
    connect();
    addMonster(500, 6, 5);
    addMonster(501, 5, 7.5f);
    addMonster(502, 5, 12);
    addPlayer(600, 6, 6);
    made->usData()->pk_state = 1;
    // Radius 2: the monster 2.5 away counts as 2 once truncated.
    fight().useSkill(200, 500, false, true);
    ASSERT_TRUE(nextAttack());
    auto struck = made->usData()->attacking->targets;
    // The order in which the search finds its targets is not part of the rule, so the ids are
    // sorted before comparing.
    std::sort(struck.begin(), struck.end());
    EXPECT_EQ(struck, (std::vector<std::int64_t>{500, 501, 600}));
    EXPECT_TRUE(HookControl::Instance().walkTargetData().map_id == 0);

    wait(1.2);
    fight().useSkill(204, 500, false, true);
    ASSERT_EQ(nextAttack()->skill, 204);
    // The attack for 204 is sent, but its local target list stays empty because the server picks
    // the targets.
    EXPECT_TRUE(made->usData()->attacking->targets.empty());
}

TEST_F(BattleControlTest, CareerSkillsStampTheCommonCooldownAndAnnounceIt) {
    std::vector<std::int32_t> announced;
    MsgUtil::addEventListener("SKILL_COOLDOWN",
                              MsgUtil::funcDelegate::withKey(
                                  engine::DelegateKey::named(this, "cd"), [&](const std::any& id) {
                                      announced.push_back(std::any_cast<std::int32_t>(id));
                                  }));
    addMonster(500, 6, 5);
    wait(1);
    fight().useSkill(200, 500, false, true);
    // Two clocks are in use: the common cooldown is stamped with time(), the skill's own with
    // realtimeSinceStartup(). Comparing one stamp with the other clock would be wrong.
    EXPECT_FLOAT_EQ(QOR_SkillDataCenter::instance().lastSkillTime,
                    static_cast<float>(engine::Time::time()));
    EXPECT_FLOAT_EQ(QOR_SkillDataCenter::instance().getSkillData(200)->lastUseTime,
                    static_cast<float>(engine::Time::realtimeSinceStartup()));
    wait(1.2);
    // Base skills take no cooldown; special ones take their own but not the common one.
    const float common = QOR_SkillDataCenter::instance().lastSkillTime;
    fight().useSkill(kBase, 500, false, true);
    wait(1.2);
    fight().useSkill(202, 500, false, true);
    EXPECT_EQ(QOR_SkillDataCenter::instance().lastSkillTime, common);
    // The base skill ran between these two and is missing from the list, as it takes no cooldown
    // to announce.
    EXPECT_EQ(announced, (std::vector<std::int32_t>{200, 202}));
    EXPECT_EQ(QOR_SkillDataCenter::instance().getSkillData(kBase)->lastUseTime, 0);
}

TEST_F(BattleControlTest, TheAttackTimingEndsOnTheTimerAndCancelClearsIt) {
    addMonster(500, 6, 5);
    // The walk target is filled beforehand so that the zero map_id checked below shows it was
    // cleared.
    HookControl::Instance().walkTargetData().initData(10, 3, 3, 0, 0, 0, 0);
    fight().useSkill(200, 500, false, true);
    EXPECT_TRUE(fight().isRunning);
    EXPECT_TRUE(fight().isFighting());
    EXPECT_EQ(made->usData()->fight_state, 1);
    // 200 keeps the hero still, so the automatic walk target goes.
    EXPECT_EQ(HookControl::Instance().walkTargetData().map_id, 0);
    EXPECT_TRUE(made->actionControl.isDoingAction(ActionSlot::STATE_FIGHT));
    EXPECT_FALSE(made->actionControl.getCanDoAction(ActionStateType::eMove));
    // Skill 200 still runs after 0.7 s and has ended by 0.9 s, with no call needed to end it.
    wait(0.7);
    EXPECT_TRUE(fight().isRunning);
    wait(0.2);
    EXPECT_FALSE(fight().isRunning);
    EXPECT_FALSE(made->actionControl.isDoingAction(ActionSlot::STATE_FIGHT));
    EXPECT_EQ(made->curAction(), QOR_ActionConst::STAND);

    wait(0.5);
    fight().useSkill(kBase, 500, false, true);
    // The base skill has just started, so 200 is queued; cancelFight has to drop this queued skill
    // as well as the running one.
    fight().useSkill(200, 500, false, true);
    EXPECT_EQ(fight().nextSkill(), 200);
    made->forceUpdate(QOR_ActionConst::STAND, true, -1, 0, false);
    fight().cancelFight();
    EXPECT_FALSE(fight().isFighting());
    EXPECT_EQ(fight().nextSkill(), 0);
    EXPECT_FALSE(made->actionControl.isDoingAction(ActionSlot::STATE_FIGHT));
}

TEST_F(BattleControlTest, AFarTargetIsWalkedToWithinRushingDistanceThenRushed) {
    connect();
    addMonster(500, 17, 5);
    // The repeated request goes to the selection of the time of the approach.
    PlayerData::getInstance().setSelectedId(500);
    fight().useSkill(206, 500, false, true);
    // Rush point 2.8 short of the target: 9.2 away, more than the 5 cells of a rush.
    auto* action = dynamic_cast<QOR_FightArriveAction*>(made->_actionVo.get());
    ASSERT_NE(action, nullptr);
    // The approach ends where a rush can take over: skill range 3 plus rush length 5, less a
    // margin of 0.31, is 7.69 from the target. The hero then stands near x = 9.31, and the rush
    // point at 14.2 is about 4.89 away, inside the 5.
    EXPECT_NEAR(action->range, 3 + 5 - 0.31f, 1e-4);
    EXPECT_FALSE(made->walkPath.empty());
    EXPECT_TRUE(noMore(C2SBattleCMD::eSkillAttack));

    // The loop ends at the first sign of a rush or a fight; the cap of 300 ticks keeps a hero that
    // never arrives from hanging the test.
    for (int i = 0; i < 300 && !made->actionControl.isDoingAction(ActionSlot::STATE_RUSH) &&
                    made->usData()->fight_state == 0;
         ++i) {
        tick();
    }
    EXPECT_NEAR(Vector2::distance(made->currentPoint(), {17, 5}), 7.69f, 0.1f);
    const auto state = nextBattle(C2SBattleCMD::eFightState);
    ASSERT_TRUE(state);
    EXPECT_EQ(*state, nettest::Bytes{1});
    const auto rush = nextBattle(C2SBattleCMD::eRushTo);
    ASSERT_TRUE(rush);
    ByteBuffer in;
    in.WriteBytes(*rush);
    // The rush point's x of 14.2 is sent in hundredths; the tolerance of 1 allows for float
    // rounding.
    EXPECT_NEAR(in.ReadInt(), 1420, 1);
    EXPECT_EQ(in.ReadInt(), 500);
    EXPECT_EQ(in.ReadByte(), 1);
}

TEST_F(BattleControlTest, ApproachRangesFollowTheRushWindow) {
    struct Case {
        const char* name;
        std::int32_t skill;
        float targetX;
        float range;
        bool rushes;
    };
    // The base skill never rushes; 206 rushes when the rush point lies 2 to 5 units away.
    const Case cases[] = {
        {"walk without rush range", kBase, 12, 3 - 0.1f, false},
        {"rush window", 206, 11, 3 - 0.05f, true},
        {"nearer than a rush", 206, 9.5f, 3 - 0.31f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto monster = addMonster(500, c.targetX, 5);
        // The case before may have walked or rushed the hero away, so place, movement and rush
        // state are restored; the wait then lets the last skill and the request spacing run out.
        made->setPosPoint(5, 5);
        made->stopMove(true, false);
        made->actionControl.disableActionState(ActionSlot::STATE_RUSH);
        wait(1.2);
        fight().useSkill(c.skill, 500, false, true);
        auto* action = dynamic_cast<QOR_FightArriveAction*>(made->_actionVo.get());
        ASSERT_NE(action, nullptr);
        // The margin taken off the range tells the branches apart. With 206 and the target at 11,
        // the rush point is 6 - 2.8 = 3.2 away and the hero rushes; at 9.5 it is 1.7 away, under
        // the minimum of 2, so the hero walks.
        EXPECT_NEAR(action->range, c.range, 1e-4);
        EXPECT_EQ(made->actionControl.isDoingAction(ActionSlot::STATE_RUSH), c.rushes);
        made->clearAction();
        // The next case adds its monster under the same id.
        ThingUtil::instance().removeThing(500);
    }
}

TEST_F(BattleControlTest, TheFanStrikesRightBehindTheHeroButNotFartherBack) {
    struct Case {
        const char* name;
        Vector2 at;
        bool struck;
    };
    const Case cases[] = {
        {"ahead", {8, 5}, true},
        {"half a unit behind", {4.5f, 5}, true},
        {"two units behind", {3, 5}, false},
        {"beside, outside 45 degrees", {5, 7}, false},
        {"out of range", {10, 5}, false},
    };
    std::int64_t id = 500;
    for (const Case& c : cases) addMonster(id++, c.at.x, c.at.y);
    const auto struck =
        FightControl::getAttacksByFan({5, 5}, 0, 4, 45, 9, false, fight().attackTypes());
    // Ids were given out in table order, so counting again from 500 pairs each case with its
    // monster.
    id = 500;
    for (const Case& c : cases) {
        const bool found = std::find(struck.begin(), struck.end(), id++) != struck.end();
        EXPECT_EQ(found, c.struck) << c.name;
    }
}

TEST_F(BattleControlTest, TheLineReachesOneUnitAheadAndWithoutLimitBehind) {
    made->setPosPoint(15, 5);
    made->direction(22);
    const Vector2 u = QOR_MathUtil::Degree2Vector(22);
    // This is the facing vector turned by 90 degrees, so multiples of it move a point straight off
    // the line.
    const Vector2 side{-u.y, u.x};
    const Vector2 origin{15, 5};
    // Right on the facing line the square of the offset can round below zero.
    const Vector2 onLine = origin - u * 1.5f;
    const Vector2 v = onLine - origin;
    const float d = v.x * u.x + v.y * u.y;
    // This makes sure the chosen numbers really produce the rounding: a square root of the
    // negative value would be NaN, every distance comparison with it false, and the monster
    // missed.
    ASSERT_LT(v.x * v.x + v.y * v.y - d * d, 0);
    struct Case {
        const char* name;
        Vector2 at;
        bool struck;
    };
    const Case cases[] = {
        {"ten behind, two aside", origin - u * 10 + side * 2, true},
        {"on the line behind", onLine, true},
        {"half a unit ahead", origin + u * 0.5f, true},
        {"one and a half ahead", origin + u * 1.5f, false},
        {"three aside", origin + side * 3, false},
    };
    std::int64_t id = 500;
    for (const Case& c : cases) addMonster(id++, c.at.x, c.at.y);
    const auto struck =
        FightControl::getAttacksByLine(*made, 1, 5, 9, false, fight().attackTypes());
    id = 500;
    for (const Case& c : cases) {
        const bool found = std::find(struck.begin(), struck.end(), id++) != struck.end();
        EXPECT_EQ(found, c.struck) << c.name;
    }
}

TEST_F(BattleControlTest, SearchesStopAtTheirCountButAlwaysTakeOne) {
    // All five stand one unit away, well inside the radius of 2, so only the count limits the
    // result.
    for (std::int64_t id = 500; id < 505; ++id) addMonster(id, 6, 5);
    const auto& kinds = fight().attackTypes();
    EXPECT_EQ(FightControl::getAttacksByRange({5, 5}, 2, 3, false, kinds).size(), 3u);
    EXPECT_EQ(FightControl::getAttacksByRange({5, 5}, 2, 0, false, kinds).size(), 1u);
    // The one target taken even at a count of 0 still has to be of a wanted kind; with only
    // monsters around, a search for players finds nothing.
    EXPECT_TRUE(FightControl::getAttacksByRange({5, 5}, 2, 3, false, {AnKind::PLAYER}).empty());
}

TEST_F(BattleControlTest, GroundCirclesTurnTheHeroAndLandAheadOfIt) {
    addMonster(500, 5, 7);
    fight().useSkill(205, 500, false, true);
    const auto& vo = made->usData()->attacking;
    ASSERT_TRUE(vo);
    EXPECT_EQ(made->direction(), 90);
    EXPECT_NEAR(vo->targetPoint.x, 5, 1e-4);
    EXPECT_NEAR(vo->targetPoint.y, 7, 1e-4);
    // The angle is in radians while the hero's direction is in degrees: 90 degrees is half of pi.
    EXPECT_NEAR(vo->angle, 3.141593f / 2, 1e-6);
    EXPECT_EQ(vo->targets, (std::vector<std::int64_t>{500}));
}

TEST_F(BattleControlTest, CollectPointsAndSceneObjectsAreNoTargets) {
    connect();
    auto record = std::make_shared<SceneObjData>();
    record->roleId = 700;
    record->kind = AnKind::SCENE_OBJ;
    // The object lies one unit from the hero and is named by its id, so distance or a missing
    // target cannot be why no fight starts.
    record->px = 6;
    record->py = 5;
    ThingUtil::instance().addDropThing(record);
    fight().useSkill(kBase, 700, false, true);
    EXPECT_FALSE(fight().isFighting());
    EXPECT_TRUE(noMore(C2SBattleCMD::eSkillAttack));
}

}  // namespace
