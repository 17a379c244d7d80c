/*
 * Tests TimeManager on a fake wall clock, so that time zones, daylight saving and the passing of
 * seconds are under the test's control. start() installs a clock and builds a new manager on it;
 * UpdateServerTime() then shifts the manager's time to the server's, while some calls go on using
 * the device clock. The remaining tests cover conversions, texts, the shapes of skill areas, which
 * are returned and also sent to the debug lines, and reading the clock from a second thread.
 */
#include "core/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/DebugDraw.h"
#include "engine/time/DateTime.h"
#include "support/FakeWallClock.h"

using engine::DateTime;

namespace {

constexpr std::int64_t Hour = 3600;

// Integer division drops the part below a second, so 10:00:00.250 and 10:00:00 give the same
// result.
std::int64_t unixOf(DateTime utc) {
    return (utc - DateTime::unixEpoch()) / DateTime::TicksPerSecond;
}

class TimeManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Log::setEcho(false); }
    // The fake clock and the manager built on it are both static in effect, so they are removed
    // before the next test.
    void TearDown() override {
        clock.reset();
        TimeManager::reset();
        engine::Log::setEcho(true);
    }
    // Installs a clock and makes the manager take its local epoch from it.
    TimeManager& start(FakeWallClock::Zone zone, DateTime utcNow) {
        clock.emplace(zone, utcNow);
        TimeManager::reset();
        return TimeManager::Instance();
    }
    // Optional, so that a second start() in one test can replace the clock: emplace destroys the
    // old one before it builds the new one.
    std::optional<FakeWallClock> clock;
};

TEST_F(TimeManagerTest, NowIsTheDeviceUnixTimeUntilTheServerTimeIsSet) {
    DateTime now = DateTime::make(2024, 5, 1, 10, 0, 0, 250);
    // Two zones with one result show that the zone's offset cancels out of the Unix time.
    for (auto zone : {FakeWallClock::Zone::Utc, FakeWallClock::Zone::Utc8}) {
        TimeManager& t = start(zone, now);
        EXPECT_EQ(t.NowUtcTime(), unixOf(now));
        EXPECT_EQ(t.NowUtcTimeMS(), unixOf(now) * 1000 + 250);
        EXPECT_EQ(t.GetCurrentTime(), static_cast<std::int32_t>(unixOf(now)));
    }
}

TEST_F(TimeManagerTest, ServerTimeIsFollowedAfterUpdate) {
    TimeManager& t = start(FakeWallClock::Zone::Utc8, DateTime::make(2024, 5, 1, 10, 0, 0, 400));
    // Far from the device date of 2024, so a value near it can come only from the server. It still
    // fits a signed 32-bit integer, but its milliseconds do not, hence the 64-bit product below.
    const std::uint32_t server = 1'800'000'000;
    t.UpdateServerTime(server);
    // The server sends whole seconds while the device clock stands at .400, so a difference of one
    // second is allowed.
    EXPECT_NEAR(t.NowUtcTime(), server, 1);
    EXPECT_EQ(t.serverDate(), t.FROM_UNIXMSTIME(std::int64_t{server} * 1000));
    clock->advanceSeconds(10);
    EXPECT_NEAR(t.NowUtcTime(), server + 10, 1);
    EXPECT_NEAR(t.NowUtcTimeMS(), (server + 10) * 1000.0, 1000);
    EXPECT_NEAR(t.PassedTimeUntilNow(server), 10, 1);
}

TEST_F(TimeManagerTest, DaylightSavingShiftsTheUncorrectedClockButNotTheServerTime) {
    // The local epoch carries the zone's January offset, so in summer the device-based value
    // runs an hour ahead; the server offset absorbs it.
    DateTime summer = DateTime::make(2024, 7, 1, 12, 0, 0);
    TimeManager& t = start(FakeWallClock::Zone::CentralEurope, summer);
    // At 12:00 UTC the summer clock shows 14:00, and taking off the January epoch of 01:00 leaves
    // 13:00, one hour too many.
    EXPECT_EQ(t.NowUtcTime(), unixOf(summer) + Hour);
    t.UpdateServerTime(static_cast<std::uint32_t>(unixOf(summer)));
    EXPECT_NEAR(t.NowUtcTime(), unixOf(summer), 1);
}

TEST_F(TimeManagerTest, ConversionsBetweenUnixTimesAndDates) {
    TimeManager& t = start(FakeWallClock::Zone::Utc, DateTime::make(2024, 5, 1));
    // FromUnixTime works in fixed UTC+8, so 0 is 08:00 even on a UTC device, whereas
    // FROM_UNIXMSTIME follows the device zone and gives midnight here.
    EXPECT_EQ(TimeManager::FromUnixTime(0), DateTime::make(1970, 1, 1, 8, 0, 0));
    EXPECT_EQ(t.FROM_UNIXMSTIME(0), DateTime::make(1970, 1, 1));
    EXPECT_EQ(TimeManager::FromDataTime(TimeManager::FromUnixTime(0)), 0);
    // Includes a time before 1970, where a conversion that assumed positive values would fail.
    for (std::int64_t unix : {std::int64_t{1}, std::int64_t{-86399}, std::int64_t{1714560000}}) {
        EXPECT_EQ(TimeManager::FromDataTime(TimeManager::FromUnixTime(unix)), unix) << unix;
    }
    EXPECT_EQ(t.UNIX_TIMESTAMP(DateTime::make(2024, 5, 1, 8, 30)), 1714552200);

    TimeManager& t8 = start(FakeWallClock::Zone::Utc8, DateTime::make(2024, 5, 1));
    EXPECT_EQ(t8.FROM_UNIXMSTIME(1500), DateTime::make(1970, 1, 1, 8, 0, 1, 500));
    // The same local date is 8 * 3600 = 28800 seconds earlier than on the UTC device: 1714552200 -
    // 28800 = 1714523400.
    EXPECT_EQ(t8.UNIX_TIMESTAMP(DateTime::make(2024, 5, 1, 8, 30)), 1714523400);
    EXPECT_EQ(t8.StrTimeToUnixTimesamp("2024-05-01 08:30:00", "yyyy-MM-dd HH:mm:ss"), 1714523400);
    EXPECT_THROW(t8.StrTimeToUnixTimesamp("2024-05-01", "yyyy-MM-dd HH:mm:ss"),
                 std::invalid_argument);
}

// The device zone must not matter, so each case runs in two zones, neither of them UTC+8. In the
// last case 7:05 is already past and still means today: 07:05 on 1 May in UTC+8 is 23:05 UTC on 30
// April. Blanks around the text and a one-digit hour are accepted.
TEST_F(TimeManagerTest, TimeOfDayTextsUseTheUtc8Day) {
    struct Case {
        DateTime utcNow;
        const char* text;
        DateTime expectedUtc;
    };
    const Case cases[] = {
        // 18:00 in UTC+8: today is 1 May there.
        {DateTime::make(2024, 5, 1, 10, 0), "20:30", DateTime::make(2024, 5, 1, 12, 30)},
        // 01:00 on 2 May in UTC+8, still 1 May in UTC.
        {DateTime::make(2024, 5, 1, 17, 0), "20:30", DateTime::make(2024, 5, 2, 12, 30)},
        {DateTime::make(2024, 5, 1, 10, 0), " 7:05 ", DateTime::make(2024, 4, 30, 23, 5)},
    };
    for (const Case& c : cases) {
        for (auto zone : {FakeWallClock::Zone::Utc, FakeWallClock::Zone::CentralEurope}) {
            TimeManager& t = start(zone, c.utcNow);
            EXPECT_EQ(t.FromTimeString(c.text), unixOf(c.expectedUtc)) << c.text;
            EXPECT_EQ(t.FromNextDayTimeString(c.text), unixOf(c.expectedUtc) + 24 * Hour) << c.text;
        }
    }
}

// Such a text is not an error: the result falls back to the current time. "20:30:" counts as two
// colons even though nothing follows the last one.
TEST_F(TimeManagerTest, TimeOfDayWithoutExactlyOneColonIsNow) {
    DateTime now = DateTime::make(2024, 5, 1, 10, 0);
    TimeManager& t = start(FakeWallClock::Zone::Utc8, now);
    for (const char* text : {"2030", "1:2:3", "", "20:30:"}) {
        EXPECT_EQ(t.FromTimeString(text), unixOf(now)) << text;
    }
}

// Parts that are not numbers and numbers outside the clock's range raise different exceptions. The
// fake clock stands still, so the final comparison is exact and would show any change to the
// server offset.
TEST_F(TimeManagerTest, BadTimeOfDayPartsThrowAndChangeNothing) {
    TimeManager& t = start(FakeWallClock::Zone::Utc8, DateTime::make(2024, 5, 1, 10, 0));
    t.UpdateServerTime(1'800'000'000);
    std::int64_t before = t.NowUtcTime();
    EXPECT_THROW(t.FromTimeString("ab:30"), std::invalid_argument);
    EXPECT_THROW(t.FromTimeString("20:3x"), std::invalid_argument);
    EXPECT_THROW(t.FromTimeString(":30"), std::invalid_argument);
    EXPECT_THROW(t.FromNextDayTimeString("+-1:30"), std::invalid_argument);
    EXPECT_THROW(t.FromTimeString("25:00"), std::out_of_range);
    EXPECT_THROW(t.FromTimeString("20:60"), std::out_of_range);
    EXPECT_EQ(t.NowUtcTime(), before);
}

TEST_F(TimeManagerTest, TimeDiffCountsToTheNextOccurrence) {
    DateTime now = DateTime::make(2024, 5, 1, 10, 0, 0, 300);
    TimeManager& t = start(FakeWallClock::Zone::Utc8, now);
    t.UpdateServerTime(1);  // the device clock is used without the offset
    std::int64_t unixNow = unixOf(now);
    EXPECT_EQ(t.GetTimeDiff(std::to_string(unixNow - 10)), 86400 - 11);
    EXPECT_EQ(t.GetTimeDiff(std::to_string(unixNow + 100)), 99);
    EXPECT_THROW(t.GetTimeDiff("12a"), std::invalid_argument);
    // A number too large to parse is reported as a bad argument as well, not as out of range.
    EXPECT_THROW(t.GetTimeDiff("99999999999999"), std::invalid_argument);
}

TEST_F(TimeManagerTest, LogicalDayStartsAtTheGivenHour) {
    // 2024-04-30 is a Tuesday; 04:59 local in UTC+8 is 20:59 UTC the day before.
    TimeManager& t = start(FakeWallClock::Zone::Utc8, DateTime::make(2024, 4, 29, 20, 59));
    // At 04:59 on Tuesday a day that starts at 5 is still Monday, 1, while a day that starts at
    // midnight is already Tuesday, 2. A minute later it is 05:00 exactly, which belongs to the new
    // day.
    EXPECT_EQ(t.getServerFactDayOfWeek(5), 1);
    EXPECT_EQ(t.getServerFactDayOfWeek(0), 2);
    clock->advanceSeconds(60);
    EXPECT_EQ(t.getServerFactDayOfWeek(5), 2);
}

TEST_F(TimeManagerTest, TwoDigitAndDurationTexts) {
    // The zero is put before any value below 10 without regard to the sign, so -3 becomes 0-3.
    const std::pair<int, const char*> twoDigits[] = {{7, "07"}, {0, "00"}, {-3, "0-3"}, {10, "10"}};
    for (auto [value, text] : twoDigits) EXPECT_EQ(TimeManager::checkTimeNum(value), text);

    // The flags stand for seconds, minutes and hours in that order. 3723 seconds are 1 h 2 min 3
    // s; leaving out the hours drops them without adding 60 to the minutes, and leaving out the
    // minutes keeps both separators. Hours do not wrap at 24.
    EXPECT_EQ(TimeManager::TIMESLOT_To_FormatString(3723, true, true, true, ":"), "01:02:03");
    EXPECT_EQ(TimeManager::TIMESLOT_To_FormatString(3723, true, true, false, ":"), "02:03");
    EXPECT_EQ(TimeManager::TIMESLOT_To_FormatString(3723, true, false, true, ":"), "01::03");
    EXPECT_EQ(TimeManager::TIMESLOT_To_FormatString(100 * 3600, false, false, true, "h"), "100h");

    // Here a part that is switched off is carried into the next one: without hours 3665 is 61:05,
    // without minutes it is 01:65, and without both it is the plain number.
    const std::tuple<int, bool, bool, const char*> clocks[] = {
        {3665, true, true, "01:01:05"}, {3665, false, true, "61:05"},
        {3665, false, false, "3665"},   {3665, true, false, "01:65"},
        {3600, true, true, "01:00:00"}, {59, true, true, "00:00:59"},
        {60, true, true, "00:01:00"},
    };
    for (auto [seconds, hour, minute, text] : clocks) {
        EXPECT_EQ(TimeManager::FormatSecondToTime(seconds, hour, minute), text) << seconds;
    }
    EXPECT_EQ(TimeManager::FormatSecondToTime(3665), "01:01:05");
}

// The time flags run seconds, minutes, hours, and the first date flag is the day. Two blanks
// follow a date even when no time comes after it. Milliseconds are padded to two digits only, so 7
// becomes 07 while 123 stays as it is.
TEST_F(TimeManagerTest, DateTimeTexts) {
    DateTime d = DateTime::make(2024, 5, 1, 8, 30, 15, 123);
    EXPECT_EQ(
        TimeManager::TIME_To_FormatString(d, true, true, true, ":", true, true, true, true, "-"),
        "2024-05-01  08:30:15:123");
    EXPECT_EQ(TimeManager::TIME_To_FormatString(d, false, true, true, ":", false, false, false,
                                                false, "-"),
              "08:30");
    EXPECT_EQ(TimeManager::TIME_To_FormatString(d, false, false, false, ":", true, false, false,
                                                false, "-"),
              "01  ");
    EXPECT_EQ(TimeManager::TIME_To_FormatString(DateTime::make(2024, 5, 1, 8, 30, 15, 7), true,
                                                false, false, ".", false, false, false, true, "-"),
              ".15.07");

    TimeManager& t = start(FakeWallClock::Zone::Utc8, DateTime::make(2024, 5, 1));
    const std::int64_t unix = 1714523415;  // 2024-05-01 08:30:15 in UTC+8
    EXPECT_EQ(t.UNIX_To_FormatString(unix, true, true, true, ":", true, true, true, false),
              "2024-05-01  08:30:15");
    EXPECT_EQ(
        t.UNIXMS_To_FormatString(unix * 1000 + 5, true, true, true, ":", true, true, true, true),
        "2024-05-01  08:30:15:05");
    // This variant is given seconds. Read as milliseconds, the same number would be a date in
    // January 1970.
    EXPECT_EQ(t.UNIXMS_To_FormatString_split(unix, "/", false, false, false, ":", true, true, true,
                                             false),
              "2024/05/01  ");
    // So many seconds exceed the range of a date, and the call has to throw rather than wrap
    // around.
    EXPECT_THROW(
        t.UNIX_To_FormatString(INT64_MAX / 10, true, true, true, ":", true, true, true, false),
        std::out_of_range);

    t.UpdateServerTime(static_cast<std::uint32_t>(unix));
    // Seconds are left out of the text, so a one-second difference after the server update cannot
    // change it: 08:30:14 to 08:30:16 all read 08:30.
    EXPECT_EQ(t.NOW_TIMESTRING(false, true, true, ":", true, true, true), "2024-05-01  08:30");
}

TEST_F(TimeManagerTest, SkillAreaShapes) {
    auto near = [](engine::Vector3 a, engine::Vector3 b) {
        return std::abs(a.x - b.x) < 1e-5 && std::abs(a.y - b.y) < 1e-5 &&
               std::abs(a.z - b.z) < 1e-5;
    };
    // A line area consists of its two long edges. With width 2 they lie at z = 3 - 1 and 3 + 1,
    // and length 4 takes x from 1 to 5.
    auto line = TimeManager::DrawLine({1, 2, 3}, 4, 0, 2);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_TRUE(near(line[0].from, {1, 2, 2}) && near(line[0].to, {5, 2, 2}));
    EXPECT_TRUE(near(line[1].from, {1, 2, 4}) && near(line[1].to, {5, 2, 4}));

    // Facing pi / 2 with a spread of pi puts the two straight edges at the angles 0 and pi. They
    // come first, followed by five chords that join the end of one edge to the end of the other.
    auto fan =
        TimeManager::DrawFan({0, 1, 0}, 2, static_cast<float>(M_PI / 2), static_cast<float>(M_PI));
    ASSERT_EQ(fan.size(), 7u);
    EXPECT_TRUE(near(fan[0].to, {2, 1, 0}) && near(fan[1].to, {-2, 1, 0}));
    EXPECT_TRUE(near(fan[2].from, fan[0].to) && near(fan[6].to, fan[1].to));

    auto circle = TimeManager::DrawCircle(0, 0, 0, 1, 0.5f);
    ASSERT_EQ(circle.size(), 8u);
    EXPECT_TRUE(near(circle[0].from, {0, 0, 1}) && near(circle[4].to, {1, 0, 0}));
    // At x = -0.5 the unit circle has z = -sqrt(1 - 0.25), about -0.866.
    EXPECT_TRUE(near(circle[3].to, {-0.5f, 0, -std::sqrt(0.75f)}));
    // A negative, NaN or zero step could never get round the circle, so it gives no lines.
    EXPECT_TRUE(TimeManager::DrawCircle(0, 0, 0, 1, -1).empty());
    EXPECT_TRUE(TimeManager::DrawCircle(0, 0, 0, 1, NAN).empty());
    EXPECT_TRUE(TimeManager::DrawCircle(0, 0, 0, 1, 0).empty());

    TimeManager& t = start(FakeWallClock::Zone::Utc, DateTime::make(2024, 5, 1));
    t.skill_center = {1, 2, 3};
    t.skill_angle = 2;
    // For this type skill_angle serves as the width: the first edge lies at z = 3 - 2 / 2 = 2. Its
    // end at x = 1 + 1 uses the length that the manager starts with.
    t.skill_aoetype = 2;
    EXPECT_EQ(t.DrawSkillArea().size(), 2u);
    EXPECT_TRUE(near(t.DrawSkillArea()[0].to, {2, 2, 2}));
}

TEST_F(TimeManagerTest, TheShapesReachTheEnginesDebugLinesAndTheBatteryIsThePlatforms) {
    // The debug lines are shared by the whole process, so leftovers would spoil the counts.
    engine::DebugDraw::clear();
    TimeManager::DrawLine({1, 2, 3}, 4, 0, 2);
    const auto& lines = engine::DebugDraw::lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[1].fromZ, 4);
    EXPECT_FLOAT_EQ(lines[1].toX, 5);
    EXPECT_EQ(lines[0].color, (engine::Color{0, 0, 1, 1}));
    TimeManager::DrawCircle(0, 0, 0, 1, 0.5f);
    // The lines accumulate: 2 from the line area and 8 from the circle.
    EXPECT_EQ(engine::DebugDraw::lines().size(), 10u);
    engine::DebugDraw::clear();

    engine::Application::setBatteryLevel(0.42f);
    EXPECT_FLOAT_EQ(TimeManager::Instance().batteryLevel(), 0.42f);
    // A negative level is handed on unchanged, not clamped to 0.
    engine::Application::setBatteryLevel(-1);
    EXPECT_FLOAT_EQ(TimeManager::Instance().batteryLevel(), -1);
}

// One thread reads the time and writes PingDelay while the other replaces the server offset 2000
// times. The loop checks no values in between; it gives a thread checker something to observe.
TEST_F(TimeManagerTest, NetworkThreadReadsTheClockWhileTheMainThreadSetsIt) {
    TimeManager& t = start(FakeWallClock::Zone::Utc8, DateTime::make(2024, 5, 1));
    std::thread network([&t] {
        for (int i = 0; i < 2000; ++i) {
            std::int64_t ms = t.NowUtcTimeMS();
            t.PingDelay = static_cast<std::uint32_t>(ms) >> 1;
        }
    });
    for (int i = 0; i < 2000; ++i) t.UpdateServerTime(1'800'000'000 + i);
    // Joining first keeps the manager alive for as long as the thread uses it, since TearDown
    // resets it. The last update must then be the one in force.
    network.join();
    EXPECT_NEAR(t.NowUtcTime(), 1'800'000'000 + 1999, 1);
}

}  // namespace
