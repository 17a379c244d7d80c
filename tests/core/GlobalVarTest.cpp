/*
 * Checks the game's shared static values: their defaults, local and server time, the tick counter,
 * the socket delay and the move and hook flags. Elapsed times come from a manual clock that the
 * tests advance, so whole and fractional seconds can be compared exactly. The values outlive a
 * test, so the fixture resets them before and after, and the real clock returns last.
 */
#include "core/GlobalVar.h"

#include <gtest/gtest.h>

#include <vector>

#include "combat/HookControl.h"
#include "core/SceneData.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "support/FakeWallClock.h"

using engine::DateTime;

namespace {

// Stands in for the automatic battle mode's walk.
class GlobalVarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Time::useManualClock();
        engine::Time::reset();
        GlobalVar::reset();
    }
    void TearDown() override {
        GlobalVar::reset();
        SceneData::reset();
        engine::Time::useRealClock();
    }
};

TEST_F(GlobalVarTest, FieldsStartAtTheirInitialValues) {
    // Two values are changed first, so the checks show that reset restores them and not merely
    // that they were untouched.
    GlobalVar::scaleRatio = 3;
    GlobalVar::m_CollectingId = 9;
    GlobalVar::reset();
    EXPECT_EQ(GlobalVar::scaleRatio, 1);
    EXPECT_EQ(GlobalVar::sendHeartTime, -1);
    EXPECT_EQ(GlobalVar::socket_send_time, -1);
    EXPECT_EQ(GlobalVar::socket_time, -1);
    EXPECT_TRUE(GlobalVar::useSimpleShadow);
    EXPECT_FLOAT_EQ(GlobalVar::tempNpcPosScale, 0.01f);
    EXPECT_EQ(GlobalVar::m_CollectingId, -1);
    EXPECT_EQ(GlobalVar::cameraLookAtOffset, (engine::Vector2{0, -1.7f}));
    EXPECT_EQ(GlobalVar::ServerTimeDiff, 0);
    EXPECT_FALSE(GlobalVar::hooking || GlobalVar::walking || GlobalVar::lockMove());
    EXPECT_EQ(GlobalVar::BagBtnGo, nullptr);
    EXPECT_EQ(GlobalVar::mapEnter + GlobalVar::reconnect + GlobalVar::roleId, 0);
}

TEST_F(GlobalVarTest, LocalAndServerTimeFollowTheZoneOf1970) {
    DateTime now = DateTime::make(2024, 5, 1, 10, 0);
    std::int64_t unix = (now - DateTime::unixEpoch()) / DateTime::TicksPerSecond;
    FakeWallClock clock(FakeWallClock::Zone::Utc8, now);
    // The fixture's reset ran before the fake zone was in place; time1970 depends on the zone, so
    // it has to be worked out again.
    GlobalVar::reset();
    EXPECT_EQ(GlobalVar::time1970, DateTime::make(1970, 1, 1, 8, 0));
    // In a zone eight hours ahead the epoch starts at 08:00 local time, so the count is 8 * 3600 =
    // 28800 seconds below the one taken from midnight.
    EXPECT_EQ(GlobalVar::localTime(), unix - 28800);
    EXPECT_EQ(GlobalVar::serverTime(), GlobalVar::localTime());

    const std::int64_t server = 1'900'000'000;
    // The difference is added to local time, so server time starts at exactly the chosen value;
    // 5.5 seconds later it reads 5 more, as fractions are dropped.
    GlobalVar::ServerTimeDiff = server - GlobalVar::localTime();
    clock.advanceSeconds(5.5);
    EXPECT_EQ(GlobalVar::serverTime(), server + 5);
}

TEST_F(GlobalVarTest, CurTickCountsWholeSecondsSinceTheLastWrite) {
    engine::Time::advanceManualClock(7.3);
    EXPECT_EQ(GlobalVar::cur_tick(), 7);  // from start-up before any write
    GlobalVar::cur_tick(100);
    // Fractions are kept between reads: 1.9 seconds after writing 100 it reads 101, and 0.2 more
    // makes 2.1 seconds and 102.
    engine::Time::advanceManualClock(1.9);
    EXPECT_EQ(GlobalVar::cur_tick(), 101);
    engine::Time::advanceManualClock(0.2);
    EXPECT_EQ(GlobalVar::cur_tick(), 102);
}

TEST_F(GlobalVarTest, SocketTimeIsMeasuredOncePerSend) {
    EXPECT_EQ(GlobalVar::getSocketTime(), -1);
    // A reception without a send before it measures nothing, so the value stays -1.
    GlobalVar::setReciveTime();
    EXPECT_EQ(GlobalVar::getSocketTime(), -1);
    GlobalVar::setSendTime();
    engine::Time::advanceManualClock(0.25);
    GlobalVar::setReciveTime();
    EXPECT_FLOAT_EQ(GlobalVar::getSocketTime(), 0.25f);
    engine::Time::advanceManualClock(3);
    // The first reception used up the send time and set it to -1, so this one, three seconds
    // later, leaves the 0.25 in place.
    GlobalVar::setReciveTime();
    EXPECT_FLOAT_EQ(GlobalVar::getSocketTime(), 0.25f);
    EXPECT_EQ(GlobalVar::socket_send_time, -1);
}

TEST_F(GlobalVarTest, LockingMoveStopsTheAutomaticWalk) {
    HookControl::reset();
    auto& hook = HookControl::Instance();
    hook.setWalkTarget(3, 10, 20, 7, 1, 0);
    // Unlocking does not touch a walk under way; a map id other than 0 shows that the target is
    // still set.
    GlobalVar::lockMove(false);
    EXPECT_TRUE((hook.walkTargetData().map_id != 0));
    EXPECT_TRUE(GlobalVar::walking);
    GlobalVar::lockMove(true);
    EXPECT_TRUE(GlobalVar::lockMove());
    EXPECT_FALSE((hook.walkTargetData().map_id != 0)) << "the walk stops with its target cleared";
    EXPECT_FALSE(GlobalVar::walking);
    hook.setWalkTarget(3, 10, 20, 7, 1, 0);
    // The lock acts at the moment it is set: a target given while locked survives the unlocking.
    GlobalVar::lockMove(false);
    EXPECT_FALSE(GlobalVar::lockMove());
    EXPECT_TRUE((hook.walkTargetData().map_id != 0));
    HookControl::reset();
}

TEST_F(GlobalVarTest, HookPanelShowsWhileHookingOrWalking) {
    EXPECT_FALSE(GlobalVar::showHookPanel());
    // Either flag is enough, so each is tried with the other one off.
    GlobalVar::walking = true;
    EXPECT_TRUE(GlobalVar::showHookPanel());
    GlobalVar::walking = false;
    GlobalVar::hooking = true;
    EXPECT_TRUE(GlobalVar::showHookPanel());
}

TEST_F(GlobalVarTest, SceneDataStartsWithItsLoginValuesAndNoBuiltInAccount) {
    // Changed first, so that the checks below prove the reset.
    SceneData::userID = "someone";
    SceneData::isPackageAll = true;
    SceneData::reset();
    EXPECT_EQ(SceneData::userID, "");
    EXPECT_EQ(SceneData::sign, "");
    EXPECT_EQ(SceneData::channel, "test");
    EXPECT_EQ(SceneData::flag, "hi");
    EXPECT_EQ(SceneData::time, "1234214");
    EXPECT_EQ(SceneData::key, "");
    EXPECT_FALSE(SceneData::isPackageAll);
    EXPECT_EQ(SceneData::assembly, nullptr);
}

}  // namespace
