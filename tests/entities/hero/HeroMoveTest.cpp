/*
 * Walks a hero over a small test mesh, with clicks, entity targets and the joystick, and checks
 * both its own state and the packets it sends. A test places the hero, issues a command, then
 * advances a manual clock with tick, so a timed result depends on how many ticks came before it.
 * Packets queue up until nextPacket takes them in order, so a later read also shows what earlier
 * commands did not send. Walk state sits in walkPath, _actionVo and _lastSendPoint, while scene,
 * hook and loading flags live in shared singletons and globals that the tests set themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HeroFixture.h"
#include "entities/hero/QOR_JumpArriveAction.h"
#include "entities/hero/QOR_MoveArriveAction.h"
#include "entities/hero/QOR_TalkArriveAction.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/RoleData.h"
#include "net/ByteBuffer.h"
#include "world/Cell.h"
#include "world/MapData.h"
#include "world/MapUtil.h"

namespace {

using engine::Vector2;

// The packet's id and its 32-bit fields.
struct Packet {
    // Stays at this value when no packet came. The tests expect ids 0, 1 and 4, so a missing
    // packet fails the id check instead of passing as id 0.
    std::uint16_t id = 0xFFFF;
    std::vector<std::int32_t> fields;
};

// Turns hex text such as "00 00 d2 04 00 00" into id 0 and one field, 1234: the low byte comes
// first. Fewer than four bytes left at the end are dropped.
Packet decode(const std::string& hex) {
    Packet packet;
    // Has to come before the parsing, since std::stoi throws on "no".
    if (hex == "none") return packet;
    std::vector<std::uint8_t> bytes;
    // Steps over two digits and a space. The test on at + 1 accepts the last pair, which has no
    // space after it: "0a 00" has length 5 and is read at 0 and 3.
    for (std::size_t at = 0; at + 1 < hex.size(); at += 3)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
    ByteBuffer buffer(bytes);
    packet.id = buffer.ReadUShort();
    while (buffer.UnReadCount() >= 4) packet.fields.push_back(buffer.ReadInt());
    return packet;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class HeroMoveTest : public HeroTest {};

TEST_F(HeroMoveTest, MovePacketsCarryTruncatedHundredthsAndTheScene) {
    RolePlayer& h = hero();
    connect();
    h.reqStartMove(12.349f, -0.5f, 1.005f, 2.0f);
    // Id 0, then 1234, -50, 100, 200 and scene 10. 12.349 becomes 1234, where rounding would give
    // 1235.
    EXPECT_EQ(nextPacket(), "00 00 d2 04 00 00 ce ff ff ff 64 00 00 00 c8 00 00 00 0a 00 00 00");
    // Both x truncate to 100: no start packet; the stop packet comes next.
    h.reqStartMove(1.005f, 2.0f, 1.009f, 2.0f);
    // The negative value shows the direction of the truncation: -1.001 becomes -100 (9c ff ff ff),
    // towards zero, where rounding down would give -101.
    h.reqStopMove(3.999f, -1.001f);
    EXPECT_EQ(nextPacket(), "01 00 8f 01 00 00 9c ff ff ff 0a 00 00 00");
    h.reqSendErrorPos({0.5f, 7.25f});
    // Unlike the start and stop packets, this one carries the scene first, then 50 and 725.
    EXPECT_EQ(nextPacket(), "04 00 0a 00 00 00 32 00 00 00 d5 02 00 00");
}

TEST_F(HeroMoveTest, AWalkAnnouncesItsLookAheadEveryFifteenHundredthsAndStopsAtTheEnd) {
    RolePlayer& h = hero(1.5f, 1.5f);
    connect();
    auto probe = std::make_shared<Probe>();
    h.moveTo(Vector2{1.5f, 4.5f}, probe);
    ASSERT_TRUE(walkEnd(h));
    // A tick is 0.02 s: seven ticks reach 0.14 s and the eighth 0.16 s, the first one past the
    // interval.
    tick(7);
    EXPECT_EQ(h._lastSendPoint, RolePlayer::kNoPoint) << "no send before 0.15 s";
    tick();
    // 3 units a second: 0.675 ahead of where the hero stands.
    const Packet start = decode(nextPacket());
    EXPECT_EQ(start.id, 0);
    ASSERT_EQ(start.fields.size(), 5u);
    EXPECT_EQ(start.fields[0], 150);
    // The hero's y is a float cut to hundredths, so the result may be off by one.
    EXPECT_NEAR(start.fields[1], h.usData()->py * 100, 1);
    EXPECT_EQ(start.fields[2], 150);
    // 0.675 is 67.5 hundredths, and both ends are truncated separately, so the difference comes
    // out as 67 or 68.
    EXPECT_NEAR(start.fields[3] - start.fields[1], 67, 1);
    EXPECT_EQ(start.fields[4], kScene);
    EXPECT_NEAR(h._lastSendPoint.y, h.currentPoint().y + 0.675f, 1e-3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "PLAYER_MOVE"), 1);

    // Fifteen ticks make 0.30 s. The last send was at 0.16 s, so the next is not due before 0.31
    // s.
    tick(7);
    EXPECT_EQ(nextPacket(100), "none") << "the next send waits for the interval";
    // Three seconds for a walk of 3 units that takes about one. The surplus ticks also show that
    // the action does not run again after the arrival.
    tick(150);
    EXPECT_EQ(probe->runs, 1);
    EXPECT_EQ(probe->at, (Vector2{1.5f, 4.5f}));
    EXPECT_EQ(h._lastSendPoint, RolePlayer::kNoPoint);
    // The sends on the way, then the stop at the end.
    Packet last;
    // Reads until the queue is empty and keeps the last packet, because the number of start
    // packets on the way does not matter here, but the stop must come after them.
    for (std::string hex = nextPacket(500); hex != "none"; hex = nextPacket(500))
        last = decode(hex);
    EXPECT_EQ(last.id, 1);
    EXPECT_EQ(last.fields, (std::vector<std::int32_t>{150, 450, kScene}));
}

// getPathByLen follows walkPath from the hero's position for the given length. It collects the
// corners it passes and the point where the length runs out, and reports whether it got to the
// end.
TEST_F(HeroMoveTest, TheLookAheadPassesCornersWithinItsLength) {
    struct Case {
        const char* name;
        std::vector<Vector2> path;
        float length;
        float range;  // of a pending action; negative for none
        std::vector<Vector2> points;
        bool isEnd;
        Vector2 last;
    };
    // In the first case the hero stands at (1.5, 1.5): 0.5 of the length goes to the corner (1.5,
    // 2), and the other 0.5 leads to (2, 2). In the third, the length runs out right on the
    // corner, which is then the last point, once and not twice.
    const Case cases[] = {
        {"corner within, then partway",
         {{1.5f, 2}, {2.5f, 2}},
         1,
         -1,
         {{1.5f, 2}, {2, 2}},
         false,
         {2, 2}},
        {"the whole path", {{1.5f, 2}, {1.5f, 4}}, 3, -1, {{1.5f, 2}, {1.5f, 4}}, true, {1.5f, 4}},
        {"exactly to a corner", {{1.5f, 2}, {1.5f, 4}}, 0.5f, -1, {{1.5f, 2}}, false, {1.5f, 2}},
        {"the action already in reach", {{1.5f, 2.2f}}, 1, 1, {}, true, {0, 0}},
        {"speed 0", {{1.5f, 2}}, 0, -1, {}, false, {0, 0}},
    };
    RolePlayer& h = hero(1.5f, 1.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is set directly and the clock stands still, so the hero is at (1.5, 1.5) for
        // each case and no search alters the corners.
        h.walkPath = c.path;
        // The speed 0 case follows the one with an action. A leftover action with range 1 would be
        // in reach there too and could turn isEnd to true.
        h._actionVo = nullptr;
        if (c.range >= 0) {
            h._actionVo = std::make_shared<Probe>();
            // The target is 0.7 away and the range is 1, so there is nothing left to walk: no
            // points, but isEnd is true.
            h._actionVo->range = c.range;
        }
        const QOR_BlockPlayerMove ahead = h.getPathByLen(c.length);
        EXPECT_EQ(ahead.pointArr, c.points);
        EXPECT_EQ(ahead.isEnd, c.isEnd);
        EXPECT_EQ(Vector2(ahead.lsatX, ahead.lsatY), c.last);
        EXPECT_EQ(ahead.toward, 0);
    }
}

TEST_F(HeroMoveTest, AtSpeedZeroNothingIsAnnounced) {
    RolePlayer& h = hero(1.5f, 1.5f);
    connect();
    h.moveTo(Vector2{1.5f, 4.5f}, nullptr);
    // Set after moveTo, so that a walk is already under way. The 20 ticks that follow are 0.4 s,
    // more than two send intervals.
    h.usData()->spd(0);
    tick(20);
    EXPECT_EQ(h._lastSendPoint, RolePlayer::kNoPoint);
    EXPECT_EQ(nextPacket(200), "none");
    // A stop then does not head for a point the server never heard of.
    h.stopMove(false, false);
    EXPECT_TRUE(h.walkPath.empty());
}

TEST_F(HeroMoveTest, ATapWhileMovesAreLockedWaitsAndIsRetriedEveryTenTicks) {
    RolePlayer& h = hero(1.5f, 1.5f);
    tick(50);  // one second
    // Stamped with the current time, one second in, so the 2 s lock runs from there until the
    // third second.
    h.stopMoveTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    h.moveTo(Vector2{1.5f, 4.5f}, nullptr);
    EXPECT_FALSE(walkEnd(h));
    // The tap is remembered although no walk starts; the retry takes its destination from here.
    EXPECT_EQ(h.moveTarget, (Vector2{1.5f, 4.5f}));
    // 90 ticks are 1.8 s of the 2 s lock.
    tick(90);
    EXPECT_FALSE(walkEnd(h)) << "still within the 2 s";
    // Now 2.2 s have passed. The 0.2 s after the lock are ten ticks, enough for one retry to fall
    // due.
    tick(20);
    ASSERT_TRUE(walkEnd(h)) << "a retry after the lock ends walks";
    EXPECT_EQ(*walkEnd(h), (Vector2{1.5f, 4.5f}));
    // The retry has to take itself off the timer once the walk starts, or it would go on repeating
    // an old tap. A delegate bound to the same object and method finds the registered one.
    EXPECT_FALSE(QOR_FrameTimerManager::getInstance("default")->hasFunction(
        engine::Delegate<void()>::bind<HeroBase>(&h, &HeroBase::OnCheckMoveChache)));
}

// During the automatic battle, collect states 0 and 4 drop the tap, while 1 and 3 keep it waiting
// for a retry. In both outcomes the automatic walk ends.
TEST_F(HeroMoveTest, ALockedTapDuringTheAutomaticBattleIsDroppedUnlessItCollects) {
    struct Case {
        std::int32_t collect;
        bool waits;
    };
    RolePlayer& h = hero(1.5f, 1.5f);
    HookControl& hook = HookControl::Instance();
    engine::Time::advanceManualClock(1.5);
    // At 1.5 s this is half a second into the lock. The loop does not advance the clock, so each
    // case meets the same lock.
    h.stopMoveTime = 1;
    for (const Case c : {Case{0, false}, Case{4, false}, Case{1, true}, Case{3, true}}) {
        SCOPED_TRACE(c.collect);
        hook.Stop();
        hook.Start(1);
        hook.SetCollectState(c.collect);
        // A marker value: it survives when the tap waits, and a dropped tap replaces it with -0.3.
        hook.resetHookTime(-5);
        // Switches GlobalVar::walking on, so that the check below shows moveTo switching it off.
        hook.setWalkTarget(kScene, 1, 2, 0, 0, 0);
        h.moveTo(Vector2{1.5f, 4.5f}, nullptr);
        const bool retrying = QOR_FrameTimerManager::getInstance("default")->hasFunction(
            engine::Delegate<void()>::bind<HeroBase>(&h, &HeroBase::OnCheckMoveChache));
        EXPECT_EQ(retrying, c.waits);
        EXPECT_FLOAT_EQ(hook.lastHookTime(), c.waits ? -5 : -0.3f);
        EXPECT_FALSE(GlobalVar::walking);
        // Takes the waiting tap away. Otherwise the retry left by state 1 would still be
        // registered and state 3 would pass without doing anything.
        h.ClearMoveChaChe();
    }
}

TEST_F(HeroMoveTest, TargetsOffTheMeshAndUnreachableOnes) {
    RolePlayer& h = hero(1.5f, 1.5f);
    connect();
    h.moveTo(Vector2{3.5f, 1.5f}, nullptr);  // the blocked column
    h.moveTo(Vector2{20, 1.5f}, nullptr);    // beyond the map
    EXPECT_FALSE(walkEnd(h));
    // No jump leads back from area 3, and on this island nothing reaches area 1's point.
    h.setPosPoint(8.5f, 1.5f);
    h.doMove(Vector2{1.5f, 1.5f}, nullptr);
    // The first packet in the queue is already the error report, so the two taps off the mesh sent
    // nothing. It carries the scene and the hero's own position, 850 and 150, not the target.
    const Packet error = decode(nextPacket());
    EXPECT_EQ(error.id, 4);
    EXPECT_EQ(error.fields, (std::vector<std::int32_t>{kScene, 850, 150}));
    // From x 8.5 this is 1.7 units away, so no error is reported. The target before it was 7 units
    // away.
    h.doMove(Vector2{6.8f, 1.5f}, nullptr);  // unreachable but within 2 units
    EXPECT_EQ(nextPacket(200), "none");
    EXPECT_FALSE(walkEnd(h));
}

TEST_F(HeroMoveTest, ATapOnTheHerosOwnPointStopsAndRunsTheActionOnce) {
    RolePlayer& h = hero(1.5f, 1.5f);
    connect();
    auto probe = std::make_shared<Probe>();
    // Only 0.005 away, which counts as being there. The action runs inside moveTo itself, without
    // a tick.
    h.moveTo(Vector2{1.505f, 1.5f}, probe);
    EXPECT_EQ(probe->runs, 1);
    EXPECT_FALSE(walkEnd(h));
    EXPECT_EQ(decode(nextPacket()).id, 1);
    EXPECT_EQ(nextPacket(200), "none");
}

TEST_F(HeroMoveTest, AWalkGoesFirstToThePointLastAnnounced) {
    RolePlayer& h = hero(1.5f, 1.5f);
    h.moveTo(Vector2{1.5f, 4.5f}, nullptr);
    tick(8);
    // Copied before the second moveTo, which begins a new walk and may change the field.
    const Vector2 announced = h._lastSendPoint;
    ASSERT_NE(announced, RolePlayer::kNoPoint);
    h.moveTo(Vector2{0.5f, 1.5f}, nullptr);
    // The detour keeps the hero in line with what it has announced: the path leads to that point
    // first and from there straight to the new target.
    ASSERT_EQ(h.walkPath.size(), 2u);
    EXPECT_EQ(h.walkPath.front(), announced);
    EXPECT_EQ(h.walkPath.back(), (Vector2{0.5f, 1.5f}));
}

TEST_F(HeroMoveTest, AWalkIntoAnAreaTwoJumpsAwayChainsWalksAndJumps) {
    RolePlayer& h = hero(1.5f, 1.5f);
    connect();
    auto probe = std::make_shared<Probe>();
    h.moveTo(Vector2{8.5f, 4.5f}, probe);
    std::vector<std::string> chain;
    // Follows the chain through plain pointers; the hero keeps ownership, and nothing may replace
    // _actionVo during the loop.
    for (const QOR_ArriveActionVo* a = h._actionVo.get(); a; a = a->next.get()) {
        if (const auto* jump = dynamic_cast<const QOR_JumpArriveAction*>(a)) {
            chain.push_back("jump " + std::to_string(jump->index) + " to " +
                            Vector2{jump->posX, jump->posY}.toString());
            EXPECT_FLOAT_EQ(jump->range, QOR_JumpPoint::kRadius);
            EXPECT_TRUE(jump->toServer);
        } else if (const auto* move = dynamic_cast<const QOR_MoveArriveAction*>(a)) {
            chain.push_back("walk to " + Vector2{move->posX, move->posY}.toString());
        } else {
            // Compares the address, so the chain must end in the very object the caller passed in,
            // not a copy of it.
            chain.push_back(a == probe.get() ? "probe" : "?");
        }
    }
    EXPECT_EQ(chain,
              (std::vector<std::string>{"jump 1 to (4.5, 1.5)", "walk to (6.5, 1.5)",
                                        "jump 2 to (8.5, 1.5)", "walk to (8.5, 4.5)", "probe"}));
    ASSERT_TRUE(walkEnd(h));
    // The chain holds what follows an arrival. The walk now under way is to the take-off point of
    // the first jump and is found in walkPath instead.
    EXPECT_EQ(*walkEnd(h), (Vector2{2.5f, 1.5f}));

    // The first jump starts within the jump point's radius of its take-off point.
    int jumps = 0;
    bool wasJumping = false;
    // The limit of 600 ticks, 12 s, makes a broken chain fail the checks below instead of looping
    // forever.
    for (int i = 0; i < 600 && probe->runs == 0; ++i) {
        tick();
        const bool jumping = h.actionControl.isDoingAction(ActionSlot::STATE_JUMP);
        // A jump lasts several ticks, so it is counted at the change from not jumping to jumping.
        // The walk between the two jumps keeps them apart.
        if (jumping && !wasJumping) {
            ++jumps;
            if (jumps == 1) {
                // One tick covers 0.06 units, so the hero may be up to one step inside the radius
                // when the jump begins.
                EXPECT_NEAR(h.currentPoint().x, 2.5f - QOR_JumpPoint::kRadius, 0.07f);
            }
        }
        wasJumping = jumping;
    }
    EXPECT_EQ(jumps, 2);
    EXPECT_EQ(probe->runs, 1);
    EXPECT_EQ(probe->at, (Vector2{8.5f, 4.5f}));
}

TEST_F(HeroMoveTest, EntityWalksPickTheirActionByKind) {
    RolePlayer& h = hero(1.5f, 1.5f);
    auto npcRecord = std::make_shared<MonsterData>();
    npcRecord->roleId = 500;
    npcRecord->kind = AnKind::NPC;
    npcRecord->px = 1.5f;
    npcRecord->py = 5.5f;
    const auto npc = ThingUtil::instance().addAnimal(npcRecord);

    h.moveTo(npc.get(), nullptr);
    // Without a given action, the walk to an NPC creates a talk action that carries the NPC's id.
    const auto* talk = dynamic_cast<const QOR_TalkArriveAction*>(h._actionVo.get());
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->targetId, 500);
    EXPECT_FLOAT_EQ(talk->range, 1);
    // A given action gets the NPC's range too.
    auto given = std::make_shared<Probe>();
    h.moveTo(npc.get(), given);
    EXPECT_EQ(h._actionVo, given);
    EXPECT_FLOAT_EQ(given->range, 1);
    // The walk ends 1 unit short of the NPC's own point.
    for (int i = 0; i < 200 && given->runs == 0; ++i) tick();
    EXPECT_EQ(given->runs, 1);
    EXPECT_NEAR(Vector2::distance(given->at, npc->currentPoint()), 1, 0.07f);

    // Another kind keeps the action as given; a null target does nothing.
    npcRecord->kind = AnKind::PET;
    auto other = std::make_shared<Probe>();
    h.moveTo(npc.get(), other);
    EXPECT_FLOAT_EQ(other->range, 0);
    // The cast selects the overload that takes an entity.
    h.moveTo(static_cast<const ThingPlayer*>(nullptr), nullptr);
    EXPECT_EQ(h._actionVo, other);
}

TEST_F(HeroMoveTest, StoppingShortOfAFarAnnouncedPointWalksOnToIt) {
    struct Case {
        float announcedY;
        bool isNow;
        bool walksOn;
    };
    RolePlayer& h = hero(1.5f, 0.5f);
    for (const Case c :
         {Case{5.6f, false, true}, Case{5.4f, false, false}, Case{5.6f, true, false}}) {
        SCOPED_TRACE(std::to_string(c.announcedY) + (c.isNow ? " now" : ""));
        h.moveTo(Vector2{1.5f, 5.8f}, nullptr);
        // Written directly, because a normal announcement lies just 0.675 ahead, far too near for
        // this rule.
        h._lastSendPoint = {1.5f, c.announcedY};
        h.stopMove(c.isNow, false);
        if (c.walksOn) {
            EXPECT_EQ(h.walkPath, (std::vector<Vector2>{{1.5f, c.announcedY}}));
            EXPECT_TRUE(h.actionControl.isDoingAction(ActionSlot::STATE_MOVE));
        } else {
            EXPECT_TRUE(h.walkPath.empty());
            EXPECT_FALSE(h.actionControl.isDoingAction(ActionSlot::STATE_MOVE));
        }
        // Ends the walk that the first case leaves running. No tick has passed, so the hero is
        // still at its starting point for the next case.
        h.stopMove(true, false);
    }
}

TEST_F(HeroMoveTest, TheJoystickSlidesAlongWallsAndNeverLeavesTheMesh) {
    // The stick is ignored shortly after a change of scene; this puts the change far enough back.
    PlayerData::getInstance().changeSceneTime = -10;
    RolePlayer& h = hero(2.8f, 1.5f);
    // Straight into the wall at x 3: onto its line and no further.
    for (int i = 0; i < 10; ++i) {
        h.joyRun(1, 0);
        tick();
    }
    EXPECT_NEAR(h.currentPoint().x, 3, 1e-4);
    EXPECT_NEAR(h.currentPoint().y, 1.5f, 1e-4);
    EXPECT_EQ(h.direction(), 0);
    // At an angle it slides along the wall.
    for (int i = 0; i < 20; ++i) {
        h.joyRun(1, 1);
        tick();
        EXPECT_LE(h.currentPoint().x, 3 + 1e-4);
    }
    // At 45 degrees a step of 0.06 has a y part of about 0.042. Twenty of them add about 0.85 to
    // 1.5, which passes 2.2 only if the wall takes away just the x part.
    EXPECT_GT(h.currentPoint().y, 2.2f);
    EXPECT_EQ(h.direction(), 45);
    // The joystick state lets everything but click-to-move through.
    EXPECT_TRUE(h.actionControl.isDoingAction(ActionSlot::STATE_JOY_MOVE));
    EXPECT_FALSE(h.actionControl.getCanDoAction(ActionStateType::eMove));
    for (ActionStateType allowed : {ActionStateType::eJump, ActionStateType::eFight,
                                    ActionStateType::eRush, ActionStateType::eJoyMove})
        EXPECT_TRUE(h.actionControl.getCanDoAction(allowed));
    h.moveTo(Vector2{1.5f, 1.5f}, nullptr);
    EXPECT_FALSE(walkEnd(h)) << "click-to-move waits while the stick is held";
}

// A map file may name a cell that is not there: that side is a wall like one naming none.
TEST_F(HeroMoveTest, TheJoystickSlidesAlongSidesLinkedToNoCellAsAlongWalls) {
    PlayerData::getInstance().changeSceneTime = -10;
    for (int link : {99, -7}) {
        // Rewrites the sides that have no neighbour and leaves real links alone. On the second
        // pass the 99s written by the first are replaced by -7, as long as the map has fewer than
        // 100 cells.
        for (Cell& cell : MapUtil::mapData->cellVector)
            for (int& side : cell.links())
                if (side < 0 || side >= static_cast<int>(MapUtil::mapData->cellVector.size()))
                    side = link;
        RolePlayer& h = hero(2.8f, 1.5f);
        for (int i = 0; i < 10; ++i) {
            h.joyRun(1, 0);
            tick();
        }
        EXPECT_NEAR(h.currentPoint().x, 3, 1e-4) << link;
        EXPECT_NEAR(h.currentPoint().y, 1.5f, 1e-4) << link;
        // Releases the stick, so the next pass does not begin in the joystick state.
        h.joyRun(0, 0);
    }
}

TEST_F(HeroMoveTest, TheJoystickSendsOncePerIntervalAndNothingOnRelease) {
    PlayerData::getInstance().changeSceneTime = -10;
    RolePlayer& h = hero(1.5f, 1.5f);
    HookControl::Instance().Start(1);
    connect();
    // 20 ticks are 0.4 s; a third packet would be due at 0.48 s.
    for (int i = 0; i < 20; ++i) {
        h.joyRun(0, 1);
        tick();
    }
    EXPECT_FALSE(GlobalVar::hooking) << "the stick stops the automatic battle";
    // Ticks 8 and 16 (0.16 s and 0.32 s): two packets, each 0.225 s of walking ahead.
    for (int sent = 0; sent < 2; ++sent) {
        const Packet start = decode(nextPacket());
        ASSERT_EQ(start.fields.size(), 5u);
        EXPECT_EQ(start.id, 0);
        EXPECT_NEAR(start.fields[3] - start.fields[1], 67, 1);
    }
    EXPECT_EQ(nextPacket(200), "none");
    EXPECT_EQ(std::count(events.begin(), events.end(), "PLAYER_MOVE"), 2);

    // A zero direction is the release: it ends the state, the sound and the stored direction at
    // once, without a stop packet.
    h.joyRun(0, 0);
    EXPECT_FALSE(h.actionControl.isDoingAction(ActionSlot::STATE_JOY_MOVE));
    EXPECT_EQ(h.curAction(), 0);
    EXPECT_EQ(h.last_touchKey_x, 0);
    EXPECT_EQ(h.last_touchKey_y, 0);
    EXPECT_FALSE(h.lastMoveSoundStr);
    EXPECT_EQ(nextPacket(200), "none");
}

TEST_F(HeroMoveTest, TheStickStopsAClickWalkFirstAndIsIgnoredWhileLocked) {
    PlayerData::getInstance().changeSceneTime = -10;
    RolePlayer& h = hero(1.5f, 1.5f);
    h.moveTo(Vector2{1.5f, 4.5f}, std::make_shared<Probe>());
    tick(8);
    ASSERT_NE(h._lastSendPoint, RolePlayer::kNoPoint);
    const Vector2 stoppedAt = h.currentPoint();
    // The click walk has to end before the stick takes over, so this call clears the path and the
    // pending action and leaves the hero where it is.
    h.joyRun(1, 0);
    EXPECT_TRUE(h.walkPath.empty());
    EXPECT_EQ(h._actionVo, nullptr);
    EXPECT_EQ(h.currentPoint(), stoppedAt) << "the first tick only stops";
    h.joyRun(1, 0);
    // No tick lies between the two calls: joyRun moves the hero itself.
    EXPECT_GT(h.currentPoint().x, stoppedAt.x);

    struct Case {
        const char* name;
        float changeSceneTime;
        float stopMoveTime;
        bool loading;
    };
    const float now = static_cast<float>(engine::Time::time());
    // Each case sets one of the three locks and gives the other two values that do not block, so a
    // failure points to one condition.
    for (const Case& c :
         {Case{"just transferred", now - 0.5f, 0, false}, Case{"stop command", -10, now, false},
          Case{"map loading", -10, 0, true}}) {
        SCOPED_TRACE(c.name);
        PlayerData::getInstance().changeSceneTime = c.changeSceneTime;
        h.stopMoveTime = c.stopMoveTime;
        GlobalVar::isMapLoading = c.loading;
        const Vector2 before = h.currentPoint();
        h.joyRun(1, 0);
        EXPECT_EQ(h.currentPoint(), before);
    }
    // A global flag: left on, it would block the stick in later tests.
    GlobalVar::isMapLoading = false;
}

TEST_F(HeroMoveTest, PlacingTheHeroChecksThePortalsAndMovingPlaysItsRideSound) {
    RolePlayer& h = hero(1.5f, 1.5f);
    int checks = 0;
    // Registered after the hero was first placed, so the count covers just the setPosPoint below.
    MsgUtil::addEventListener(
        "CheckEixt", MsgUtil::funcDelegate::withKey(engine::DelegateKey::named(this, "exit"),
                                                    [&checks](const std::any&) { ++checks; }));
    h.setPosPoint(2.2f, 2.3f);
    EXPECT_EQ(checks, 1);
    EXPECT_FLOAT_EQ(h.usData()->px, 2.2f);

    // The ride state follows the record's mount: on foot, a horse, a sword, swimming, a seat.
    const std::pair<std::int32_t, const char*> sounds[] = {
        {0, "yidong_3"},        {5, "yidong_4"},           {10001, "yidong_1"},
        {1, "dongzuo_youyong"}, {4001, "dongzuo_youyong"},
    };
    for (const auto& [mount, sound] : sounds) {
        // Nothing but the record changes here, so getMoveSound must work out the ride state from
        // it at the time of the call.
        h.usData()->mountsData = mount;
        EXPECT_EQ(h.getMoveSound(), sound) << mount;
    }
    h.usData()->mountsData = 0;
    h.moveTo(Vector2{1.5f, 4.5f}, nullptr);
    ASSERT_TRUE(walkEnd(h));
    // The sound starts with the movement, so a few ticks have to pass before it is stored.
    tick(3);
    EXPECT_EQ(h.lastMoveSoundStr, "yidong_3");
    h.stopMove(true, false);
    EXPECT_FALSE(h.lastMoveSoundStr);
}

TEST_F(HeroMoveTest, StoppingWithoutAnActionEndsTheAutomaticWalk) {
    RolePlayer& h = hero(1.5f, 1.5f);
    HookControl& hook = HookControl::Instance();
    hook.setWalkTarget(kScene, 1, 2, 9, 0, 0);
    h._actionVo = std::make_shared<Probe>();
    h.stopMove(true, false);
    EXPECT_TRUE(GlobalVar::walking) << "a pending action keeps it";
    // The same stop has a different result once no action is pending: the automatic walk is taken
    // as given up.
    h.clearAction();
    h.stopMove(true, false);
    EXPECT_FALSE(GlobalVar::walking);
    // Only the target's id is cleared here; the position set above is still there.
    EXPECT_EQ(hook.walkTargetData().targetId, 0);
    EXPECT_FLOAT_EQ(hook.walkTargetData().posx, 1);
}

TEST_F(HeroMoveTest, TheSendStampAndTheMoveLimit) {
    RolePlayer& h = hero();
    engine::Time::advanceManualClock(1);
    // An empty look-ahead still updates the time stamp, so the interval can be checked without a
    // path.
    h.sendCurPointToServer({}, false);
    EXPECT_FLOAT_EQ(h._lastSendPathTime, 1);
    engine::Time::advanceManualClock(0.1);
    h.sendCurPointToServer({}, false);
    EXPECT_FLOAT_EQ(h._lastSendPathTime, 1) << "within the interval";
    // The second argument overrides the interval: 0.1 s after the last stamp, the new time is
    // taken anyway.
    h.sendCurPointToServer({}, true);
    EXPECT_FLOAT_EQ(h._lastSendPathTime, 1.1f);

    EXPECT_FALSE(h.isMoveLimit());
    h.stopMoveTime = 1;
    EXPECT_TRUE(h.isMoveLimit());
    // The clock is now at 3.1 s, 2.1 s after the stop command and just past the 2 s lock.
    engine::Time::advanceManualClock(2);
    EXPECT_FALSE(h.isMoveLimit());
}

}  // namespace
