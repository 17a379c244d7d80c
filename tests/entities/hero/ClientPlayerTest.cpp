/*
 * Drives a ClientPlayer robot along its route on the manual clock and checks the status and route
 * index it reaches. The tests set the route as ids joined by semicolons, place NPCs and monsters,
 * and let ticks carry the robot from choosing an entry to walking, arriving or fighting and back
 * to choosing. m_startAIPath is the index of the entry in turn, so it tells a finished or skipped
 * entry from one to be tried again. Loops that build the world anew reset ThingUtil first, because
 * their cases reuse the same ids.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "combat/battle/QOR_AttackVO.h"
#include "core/MsgUtil.h"
#include "entities/hero/RobotFixture.h"

namespace {

constexpr std::int64_t kNpc = 800000001;
constexpr std::int64_t kMonster = 55;
// A route names an NPC by its role id but a monster by its type, so the monster needs both an id
// and a type here.
constexpr const char* kMonsterType = "500000007";

// The robot visits the NPC, mounting on the way from level 11, then hunts the route's monster
// type with the basic attack of its gender for 3 to 5 s in 0.2 s steps and starts the route
// again.
TEST_F(RobotTest, WalksItsRouteVisitingNpcsAndFightingMonstersWithItsBasicAttack) {
    // Levels 10 and 11 sit on either side of the mounting rule, and each gender expects a basic
    // attack of its own.
    struct Case {
        std::int32_t gender;
        std::int32_t level;
        std::int32_t skill;
        bool mounts;
    };
    for (const Case c : {Case{2, 11, 400021001, true}, Case{1, 10, 400011001, false},
                         Case{3, 30, 400031001, true}}) {
        SCOPED_TRACE("gender " + std::to_string(c.gender) + ", level " + std::to_string(c.level));
        ThingUtil::reset();
        hero();
        route(std::to_string(kNpc) + ";" + kMonsterType);
        npc(kNpc, 2.5f, 4.5f);
        monster(kMonster, kMonsterType, 0.5f, 4.5f);
        // A decoy of another type, about 0.7 from the robot's start while the wanted monster is
        // about 2.2 away. A robot that took the nearest monster instead of the route's type would
        // fail the target check below.
        monster(56, "500000008", 1.0f, 2.0f);
        ClientPlayer& r = robot(1.5f, 2.5f, c.gender, c.level);

        // A new entity's frame script runs from the second tick on.
        tick(2);
        ASSERT_EQ(r.m_curAIStatus, ClientPlayer::eWalk);
        EXPECT_EQ(r.usData()->mountsData == ClientPlayer::kRouteMount, c.mounts);
        ASSERT_TRUE(runUntil(r, ClientPlayer::eArrived, 3));
        EXPECT_LT(engine::Vector2::distance(r.currentPoint(), {2.5f, 4.5f}), 1.05f);

        ASSERT_TRUE(runUntil(r, ClientPlayer::eChoose, 1));
        // The index moves on only after the visit, and with two entries it wraps from 1 back to 0
        // after the fight.
        EXPECT_EQ(r.m_startAIPath, 1);
        ASSERT_TRUE(runUntil(r, ClientPlayer::eFight, 8));
        const double began = engine::Time::realtimeSinceStartup();
        ASSERT_TRUE(runUntil(r, ClientPlayer::eChoose, 6));
        const double fought = engine::Time::realtimeSinceStartup() - began;
        // The bounds are a little wider than 3 to 5 s because status changes are seen only at
        // whole ticks.
        EXPECT_GE(fought, 2.9);
        EXPECT_LE(fought, 5.3);
        EXPECT_EQ(r.m_startAIPath, 0);
        EXPECT_EQ(r.fightControl->curSkill, c.skill);
        ASSERT_TRUE(r.anData()->attacking);
        EXPECT_EQ(r.anData()->attacking->target, kMonster);
        EXPECT_EQ(r.anData()->attacking->attacker, r.data()->roleId);
    }
}

TEST_F(RobotTest, GivesUpAWalkAfterFiveWalkingTicksAndTriesTheSameEntryAgain) {
    hero();
    route(std::to_string(kNpc) + ";123");
    npc(kNpc, 2.5f, 4.5f);
    ClientPlayer& r = robot(1.5f, 2.5f);
    // Far too slow to cover the 2.2 units to the NPC in five seconds, so only the time limit can
    // end this walk.
    r.usData()->spd(0.0001);
    tick(2);
    ASSERT_EQ(r.m_curAIStatus, ClientPlayer::eWalk);
    // These 245 ticks bring the walk to just under 5 s, and the 10 after them take it past the
    // limit.
    tick(static_cast<int>(4.9 / kStep));
    EXPECT_EQ(r.m_curAIStatus, ClientPlayer::eWalk);
    tick(static_cast<int>(0.2 / kStep));
    EXPECT_EQ(r.m_curAIStatus, ClientPlayer::eChoose);
    // Giving up leaves the index alone, so the next choice, within a second, walks to entry 0
    // again.
    EXPECT_EQ(r.m_startAIPath, 0);
    tick(static_cast<int>(1 / kStep));
    EXPECT_EQ(r.m_curAIStatus, ClientPlayer::eWalk);
}

TEST_F(RobotTest, SkipsMissingNpcsMonsterTypesAndOtherIds) {
    hero();
    route("800000009;500000009;123;" + std::to_string(kNpc));
    npc(kNpc, 2.5f, 4.5f);
    ClientPlayer& r = robot(1.5f, 2.5f);
    // One second allows exactly one choice. A robot that skipped several entries at once would
    // show an index above 1 in the first round.
    for (std::int32_t expected : {1, 2, 3}) {
        tick(static_cast<int>(1 / kStep));
        EXPECT_EQ(r.m_startAIPath, expected);
        EXPECT_EQ(r.m_curAIStatus, ClientPlayer::eChoose);
    }
    // The NPC is found, visited and the route starts again.
    tick(static_cast<int>(1 / kStep));
    EXPECT_EQ(r.m_startAIPath, 0);
    EXPECT_LT(engine::Vector2::distance(r.currentPoint(), {2.5f, 4.5f}), 1.05f);
}

// The life ends only while choosing: a robot still fighting finishes first. The robot count
// never goes below 0.
TEST_F(RobotTest, QueuesItselfForRemovalWhenItsLifeRunsOut) {
    for (const std::int32_t alive : {3, 0}) {
        SCOPED_TRACE(alive);
        ThingUtil::reset();
        hero();
        route(std::to_string(kNpc) + ";" + kMonsterType);
        monster(kMonster, kMonsterType, 1.5f, 3.0f);
        ClientPlayer& r = robot(1.5f, 2.5f);
        // Copied now because the reference to the robot must not be used once it has been removed.
        const std::int64_t id = r.data()->roleId;
        HookControl::Instance().gCurClientCount = alive;
        // Starts at the monster entry, as no NPC stands on this map.
        r.m_startAIPath = 1;
        ASSERT_TRUE(runUntil(r, ClientPlayer::eFight, 3));
        // Shorter than the shortest fight of 3 s, so the life runs out in the middle of the fight
        // and the robot must still be there when it returns to choosing.
        r._lifeTime = 0.5f;
        ASSERT_TRUE(runUntil(r, ClientPlayer::eChoose, 6));
        EXPECT_TRUE(ThingUtil::instance().getThingById(id));
        tick(static_cast<int>(1.1 / kStep));
        EXPECT_EQ(HookControl::Instance().gCurClientCount, std::max(alive - 1, 0));
        // The removal is queued, so a few more ticks pass before the robot is looked up again.
        tick(5);
        EXPECT_FALSE(ThingUtil::instance().getThingById(id));
    }
}

TEST_F(RobotTest, AShortRouteOrAStartBeyondItLeavesTheRobotIdle) {
    for (const std::string& ids :
         {std::string(""), std::to_string(kNpc), std::to_string(kNpc) + ";1"}) {
        SCOPED_TRACE(ids);
        ThingUtil::reset();
        hero();
        route(ids);
        npc(kNpc, 2.5f, 4.5f);
        ClientPlayer& r = robot(1.5f, 2.5f);
        // Two entries have the indexes 0 and 1, so 2 is the first start beyond the route.
        if (ids.find(';') != std::string::npos) r.m_startAIPath = 2;
        // The life ends halfway through the 4 s, yet a robot without a usable route entry is
        // expected to stay in the world.
        r._lifeTime = 2;
        tick(static_cast<int>(4 / kStep));
        EXPECT_EQ(r.m_curAIStatus, ClientPlayer::eChoose);
        EXPECT_TRUE(r.walkPath.empty());
        EXPECT_TRUE(ThingUtil::instance().getThingById(r.data()->roleId));
    }
}

TEST_F(RobotTest, FindsMonstersByTypeAsDecimalTextAndTheNearestStrictlyWithinRange) {
    hero();
    ClientPlayer& r = robot(1.5f, 1.5f);
    monster(60, "500000007", 6.0f, 1.5f);
    // Nearer than monster 60 and of the same number, but with a leading zero. The search by type
    // compares text, so it passes this one over, while the search by distance, 0.5 against 4.5,
    // finds it.
    monster(61, "0500000007", 2.0f, 1.5f);
    EXPECT_EQ(r.findMonsterByType(500000007)->data()->roleId, 60);
    EXPECT_EQ(r.findMonsterByType(500000008), nullptr);
    EXPECT_EQ(r.findNearestMonster(5, AnKind::MONSTER)->data()->roleId, 61);
    EXPECT_EQ(r.findNearestMonster(0.4f, AnKind::MONSTER), nullptr);
    EXPECT_EQ(r.findNearestMonster(5, AnKind::NPC), nullptr);
    EXPECT_FALSE(r.canBeSelected());
}

// The robot walks, arrives and fights without a packet to the server or an event to the
// scripts.
TEST_F(RobotTest, StaysSilentTowardsTheServerAndTheScripts) {
    hero();
    connect();
    route(std::to_string(kNpc) + ";" + kMonsterType);
    npc(kNpc, 2.5f, 4.5f);
    monster(kMonster, kMonsterType, 0.5f, 4.5f);
    ClientPlayer& r = robot(1.5f, 2.5f, 1, 20);
    ASSERT_TRUE(runUntil(r, ClientPlayer::eFight, 10));
    ASSERT_TRUE(runUntil(r, ClientPlayer::eChoose, 6));
    // The same rush on the hero sends packets, so the robot's is called directly here to show that
    // it sends none.
    r.rushTo({1.5f, 4.0f}, nullptr);
    tick(static_cast<int>(1 / kStep));
    r.stopMove(true, false);
    EXPECT_EQ(r.fightControl->curSkill, 400011001);
    // Silence can only be shown by waiting, so the wait is cut to 300 ms from the default 3000.
    EXPECT_EQ(nextPacket(300), "none");
    EXPECT_EQ(std::count(events.begin(), events.end(), "PLAYER_MOVE"), 0);
}

// Cancelling a collect, looking ahead along a walk and the stop command's lock work on the robot
// as on the hero.
TEST_F(RobotTest, CollectsLooksAheadAndKeepsTheMoveLockAsTheHero) {
    RolePlayer& h = hero(1.5f, 1.5f);
    ClientPlayer& r = robot(1.5f, 1.5f);
    int hidden = 0;
    MsgUtil::addEventListener(
        "HIDE_SCH_PANEL", MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "hide"),
                                                         [&hidden](const std::any&) { ++hidden; }));
    // Both are handled through HeroBase, so one set of checks holds for the hero and the robot
    // alike.
    for (HeroBase* walker : {static_cast<HeroBase*>(&h), static_cast<HeroBase*>(&r)}) {
        SCOPED_TRACE(walker == &h ? "hero" : "robot");
        hidden = 0;
        walker->actionControl.setActionState(ActionSlot::STATE_COLLECT, false, false, false, false,
                                             false, false, -1);
        walker->cancelCollect();
        EXPECT_FALSE(walker->actionControl.isDoingAction(ActionSlot::STATE_COLLECT));
        EXPECT_EQ(hidden, 1);

        // From (1.5, 1.5) the first leg uses 0.5 of the length 1, and the other 0.5 reaches (2, 2)
        // on the second leg. Path remains beyond that point, so isEnd is false.
        walker->walkPath = {{1.5f, 2}, {2.5f, 2}};
        const QOR_BlockPlayerMove ahead = walker->getPathByLen(1);
        EXPECT_EQ(ahead.pointArr, (std::vector<engine::Vector2>{{1.5f, 2}, {2, 2}}));
        EXPECT_FALSE(ahead.isEnd);
        walker->walkPath.clear();

        EXPECT_FALSE(walker->isMoveLimit());
        engine::Time::advanceManualClock(1);
        // The lock counts from this stamp: it holds at the same instant and is over 2 s later.
        // Only the clock moves here, no frame runs.
        walker->stopMoveTime = static_cast<float>(engine::Time::realtimeSinceStartup());
        EXPECT_TRUE(walker->isMoveLimit());
        engine::Time::advanceManualClock(2);
        EXPECT_FALSE(walker->isMoveLimit());
    }
}

}  // namespace
