/*
 * Pins the exact strings that TimeTransform builds from durations, ages, Unix stamps and patterns.
 * The fixture freezes the wall clock at 04:00 UTC in a UTC+8 zone, so results that depend on today
 * or on the offset stay fixed. stampOf turns local moments into the second strings that the date
 * methods take. Unit names show up as numbers such as 24, so a result can mix counts and text
 * numbers in one run of digits.
 */
#include "core/TimeTransform.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/FakeWallClock.h"

using engine::DateTime;

namespace {

// Unix time of a wall-clock moment in UTC+8.
std::string stampOf(DateTime utc8) {
    // The tick division gives seconds, then the offset comes off: 1970-01-01 08:00 local is 28800
    // - 28800, so the string is 0.
    return std::to_string((utc8 - DateTime::unixEpoch()) / DateTime::TicksPerSecond - 8 * 3600);
}

class TimeTransformTest : public ::testing::Test {
  protected:
    // Declared before t, so the fake clock is in place before getInstance is called.
    FakeWallClock clock{FakeWallClock::Zone::Utc8, DateTime::make(2024, 5, 10, 4, 0)};
    TimeTransform& t = TimeTransform::getInstance();
};

TEST_F(TimeTransformTest, UnitTextsOfDurations) {
    // Numbered texts are their own digits: 23 day, 24 hour, 25 minute, 26 second.
    EXPECT_EQ(t.transSeconds1(3725, true),
              "1"
              "24"
              "2"
              "25"
              "5"
              "26");
    // The split literals join into one string: 3725 s is 1 h 2 min 5 s, so the call above gives
    // 124225526 and this one 124225.
    EXPECT_EQ(t.transSeconds1(3725, false),
              "1"
              "24"
              "2"
              "25");
    EXPECT_EQ(t.transSeconds1(86400, true),
              "1"
              "23");
    EXPECT_EQ(t.transSeconds1(0, true), "0");
    EXPECT_EQ(t.transSeconds1(-5, true), "");
    // Hours are not folded into days here: 90061 s is 25 h 1 min 1 s. The first 25 is that count,
    // the second the minute text.
    EXPECT_EQ(t.transSeconds3(90061, true),
              "25"
              "24"
              "1"
              "25"
              "1"
              "26");

    // One unit is kept and the remainder cut: 90000 s is 25 h but reads as 1 day. 59 and -5 both
    // give 0 minutes, while exactly 0 gives a bare 0.
    const std::pair<int, const char*> left[] = {{0, "0"},
                                                {59,
                                                 "0"
                                                 "25"},
                                                {61,
                                                 "1"
                                                 "25"},
                                                {3600,
                                                 "1"
                                                 "24"},
                                                {90000,
                                                 "1"
                                                 "23"},
                                                {-5,
                                                 "0"
                                                 "25"}};
    for (auto [n, text] : left) EXPECT_EQ(t.transTimeLeft(n), text) << n;

    // 691199 s is one second short of 8 days and still counts 7; at 691200 a text without a count
    // takes over. 3599 and -1 share text 29, but 0 has its own result.
    const std::pair<std::int64_t, const char*> coarse[] = {{0, "0"},
                                                           {691199,
                                                            "7"
                                                            "27"},
                                                           {691200, "30"},
                                                           {3599, "29"},
                                                           {7200,
                                                            "2"
                                                            "28"},
                                                           {-1, "29"}};
    for (auto [n, text] : coarse) EXPECT_EQ(t.transSeconds2(n), text) << n;

    EXPECT_EQ(t.transSeconds4(0), "0");
    EXPECT_EQ(t.transSeconds4(3725), "01:02:05");
    // The clock form gives way to a day count, and the 5 leftover seconds are lost.
    EXPECT_EQ(t.transSeconds4(3 * 86400 + 5),
              "3"
              "27");
}

TEST_F(TimeTransformTest, AgeTexts) {
    // The last four rows sit on limits of 30, 90, 180 and 360 days in seconds. One second below
    // the first of them still counts 29 days.
    const std::pair<int, const char*> ages[] = {
        {0, "100747"},
        {-9, "100747"},
        {30, "100748"},
        {125,
         "2"
         "100749"},
        {7200,
         "2"
         "100750"},
        {2591999,
         "29"
         "100751"},
        {2592000, "100752"},
        {7776000, "100753"},
        {15552000, "100754"},
        {31104000, "100755"},
    };
    for (auto [s, text] : ages) EXPECT_EQ(t.transSeconds14(s), text) << s;
}

TEST_F(TimeTransformTest, ClockTexts) {
    EXPECT_EQ(t.transSeconds6(3725, true), "01:02:05");
    // The hour is dropped, not carried into the minutes: 02:05, not 62:05.
    EXPECT_EQ(t.transSeconds6(3725, false), "02:05");
    EXPECT_EQ(t.transSeconds6(-5, false), "00:00");
    EXPECT_EQ(t.transSeconds7(100 * 3600), "100:00");
    EXPECT_EQ(t.transSeconds5(3725), "02:05");
    EXPECT_EQ(t.transSeconds12(3725), "02:05");
    EXPECT_EQ(t.transSeconds9(3725),
              "01"
              "109908"
              "02"
              "25"
              "05"
              "26");
    EXPECT_EQ(t.transSeconds9(-1),
              "00"
              "109908"
              "00"
              "25"
              "00"
              "26");
    EXPECT_EQ(t.transSeconds11(86400 + 3600 + 61), "1天1时1分1秒");
    EXPECT_EQ(t.transSeconds11(0), "0天0时0分0秒");
    EXPECT_EQ(t.secondFill(7), "07");
}

TEST_F(TimeTransformTest, DateTextsOfStamps) {
    std::string stamp = stampOf(DateTime::make(2024, 3, 7, 9, 5, 2));
    EXPECT_EQ(t.GetNoralTime(stamp), "2024-3-7 09:05:02");
    EXPECT_EQ(t.GetNoralTime2(stamp), "2024-3-7 09:05");
    EXPECT_EQ(t.GetNoralTime3(stamp), "2024-3-7");
    EXPECT_EQ(t.GetNoralTime("0"), "1970-1-1 08:00:00");
    // The whole string must be an integer; "12 3" is refused instead of being read as 12.
    for (const char* bad : {"abc", "1.5", "12 3"}) {
        EXPECT_THROW(t.GetNoralTime(bad), std::invalid_argument) << bad;
    }
}

TEST_F(TimeTransformTest, RelativeDateTexts) {
    // Local now is 2024-05-10 12:00 in UTC+8.
    struct Case {
        DateTime moment;
        const char* text;
    };
    // Calendar parts pick the form, not age: the same day drops the seconds, even for a time after
    // now, and the same year drops the year. The last row shares month and day with now and
    // differs by year.
    const Case cases[] = {
        {DateTime::make(2024, 5, 10, 15, 7, 9), "5-10    15:07"},
        {DateTime::make(2024, 5, 9, 15, 7, 9), "5-9 15:07:09"},
        {DateTime::make(2024, 4, 30, 5, 7, 9), "4-30 5:07:09"},
        {DateTime::make(2023, 5, 10, 15, 7, 9), "2023-5-10 15:07:09"},
    };
    for (const Case& c : cases) EXPECT_EQ(t.getFormatNormalTime(stampOf(c.moment)), c.text);
}

TEST_F(TimeTransformTest, PatternTexts) {
    EXPECT_EQ(t.transSeconds13(0, "yyyy/MM/dd HH:mm"), "1970/01/01 08:00");
    EXPECT_EQ(t.transSeconds13(0, std::nullopt), "31");
    EXPECT_EQ(t.transSeconds8(86400, "d MMM yyyy"), "2 Jan 1970");
    EXPECT_THROW(t.transSeconds13(0, "'open"), std::invalid_argument);
    EXPECT_THROW(t.transSeconds8(UINT64_MAX, "yyyy"), std::out_of_range);
}

TEST_F(TimeTransformTest, DeadlineTextWorks) {
    // Text 41 is its own digits, which a pattern copies as they stand.
    for (int sec : {0, 86400, 30 * 86400, -86400}) {
        // The date therefore leaves no trace, and four offsets give one string. After the space,
        // 23 goes with hour text 24 and 59 with minute text 25.
        EXPECT_EQ(t.abortSeconds(sec),
                  "41"
                  " 23"
                  "24"
                  "59"
                  "25")
            << sec;
    }
}

TEST_F(TimeTransformTest, UnixSecondsRoundHalfToEven) {
    const std::pair<double, const char*> cases[] = {
        {100.5, "100"}, {101.5, "102"}, {100.6, "101"}, {100.4, "100"}};
    for (auto [seconds, text] : cases) {
        // Starting again from the epoch keeps the advances of earlier rows from adding up.
        clock.setUtcNow(DateTime::unixEpoch());
        clock.advanceSeconds(seconds);
        EXPECT_EQ(t.GetUnix(), text) << seconds;
    }
}

}  // namespace
