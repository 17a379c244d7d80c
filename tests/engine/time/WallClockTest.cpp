/*
 * Checks that local time is derived from UTC with the zone offset valid at the instant in
 * question, using a fake clock that replaces the system clock while it lives.
 */
#include "engine/time/WallClock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/FakeWallClock.h"

using engine::DateTime;
using engine::WallClock;

namespace {

TEST(WallClockTest, LocalTimesFollowTheZoneAtEachInstant) {
    DateTime summer = DateTime::make(2024, 7, 1, 12, 0);
    {
        FakeWallClock clock(FakeWallClock::Zone::CentralEurope, summer);
        EXPECT_EQ(WallClock::utcNow(), summer);
        EXPECT_EQ(WallClock::localNow(), DateTime::make(2024, 7, 1, 14, 0));
        // The offset of January 1970 applies here, one hour, although the current summer offset is
        // two.
        EXPECT_EQ(WallClock::localEpoch(), DateTime::make(1970, 1, 1, 1, 0));
        // The switch back to winter time on the last Sunday of October.
        clock.setUtcNow(DateTime::make(2024, 10, 27, 0, 59, 59));
        // Still summer time: 0:59:59 UTC plus two hours. One second later the offset is one hour,
        // so the local clock goes back to 2:00.
        EXPECT_EQ(WallClock::localNow(), DateTime::make(2024, 10, 27, 2, 59, 59));
        clock.advanceSeconds(1);
        EXPECT_EQ(WallClock::localNow(), DateTime::make(2024, 10, 27, 2, 0));
    }
    FakeWallClock utc8(FakeWallClock::Zone::Utc8, summer);
    EXPECT_EQ(WallClock::localNow(), DateTime::make(2024, 7, 1, 20, 0));
}

TEST(WallClockTest, TheSystemClockIsBackOnceTheFakeIsGone) {
    { FakeWallClock clock(FakeWallClock::Zone::Utc, DateTime::make(2001, 1, 1)); }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    // Both sides count seconds from 1970. The tolerance covers time passing between the two
    // readings.
    EXPECT_NEAR(WallClock::utcNowTicks() / DateTime::TicksPerSecond, seconds, 2);
}

}  // namespace
