/*
 * Tests calendar arithmetic on DateTime and the text patterns that format and parse it. DateTime
 * holds a count of ticks, from which the calendar parts are derived, so dates are built from parts
 * and read back. The pattern tests rely on the same make() for their expected values. Two kinds of
 * failure are kept apart: out_of_range for a value that does not exist, invalid_argument for a
 * pattern or text that does not fit.
 */
#include "engine/time/DateTime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

#include "engine/time/DateTimePattern.h"

using engine::DateTime;
using engine::DateTimePattern;

namespace {

TEST(DateTimeTest, CalendarPartsRoundTrip) {
    // The days sit at the edges: the first and last supported day, a leap day, and 1 March 1900,
    // which follows 28 February because 1900 was no leap year. Day of week counts from Sunday as
    // 0.
    const std::tuple<int, int, int, int> days[] = {// year, month, day, day of week
                                                   {1, 1, 1, 1},     {1970, 1, 1, 4},
                                                   {2000, 2, 29, 2}, {2024, 4, 30, 2},
                                                   {1900, 3, 1, 4},  {9999, 12, 31, 5}};
    for (auto [y, m, d, weekday] : days) {
        // The last millisecond of the day, where a rounding error would spill into the next date.
        DateTime t = DateTime::make(y, m, d, 23, 59, 58, 999);
        EXPECT_EQ(t.year(), y);
        EXPECT_EQ(t.month(), m);
        EXPECT_EQ(t.day(), d);
        EXPECT_EQ(t.hour(), 23);
        EXPECT_EQ(t.minute(), 59);
        EXPECT_EQ(t.second(), 58);
        EXPECT_EQ(t.millisecond(), 999);
        EXPECT_EQ(t.dayOfWeek(), weekday) << y << "-" << m << "-" << d;
        EXPECT_EQ(t.date(), DateTime::make(y, m, d));
    }
    EXPECT_EQ(DateTime::make(1970, 1, 1).ticks(), DateTime::UnixEpochTicks);
    // One day plus the 8 hours already on the clock makes 32 hours.
    EXPECT_EQ(DateTime::make(1970, 1, 1, 8).addDays(1) - DateTime::unixEpoch(),
              32 * DateTime::TicksPerHour);
}

TEST(DateTimeTest, OutOfRangeValuesThrow) {
    EXPECT_THROW(DateTime::make(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime::make(2024, 13, 1), std::out_of_range);
    EXPECT_THROW(DateTime::make(2024, 1, 0), std::out_of_range);
    EXPECT_THROW(DateTime::make(0, 1, 1), std::out_of_range);
    EXPECT_THROW(DateTime::make(2024, 1, 1, 24), std::out_of_range);
    EXPECT_THROW(DateTime::make(2024, 1, 1, 0, 0, 60), std::out_of_range);
    // A default DateTime is at tick 0, the lowest value, so one step back is out of range.
    EXPECT_THROW(DateTime().addTicks(-1), std::out_of_range);
    EXPECT_THROW(DateTime::make(9999, 12, 31).addDays(1), std::out_of_range);
    // Turning this many seconds into ticks exceeds 64 bits; it must throw and not wrap round to a
    // plausible date.
    EXPECT_THROW(DateTime().addSeconds(INT64_MAX), std::out_of_range);
    EXPECT_THROW(DateTime::fromTicks(DateTime::MaxTicks + 1), std::out_of_range);
}

TEST(DateTimePatternTest, FormatsEachSpecifier) {
    // The 6 extra ticks lie below a millisecond, so the seventh fraction digit has something to
    // show: 45 ms are 450000 ticks, plus 6 gives 0450006.
    DateTime t = DateTime::make(2024, 5, 1, 20, 3, 9, 45).addTicks(6);
    // Capital F drops trailing zeros, so a single F prints nothing for a first digit of 0 and just
    // the space before it remains. Quotes and the backslash make letters literal, and % lets a
    // lone d mean the day number.
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2024-05-01 20:03:09"},
        {"yy/M/d H:m:s", "24/5/1 20:3:9"},
        {"h:mm tt", "8:03 PM"},
        {"hh t", "08 P"},
        {"dddd ddd MMMM MMM", "Wednesday Wed May May"},
        {"fff ffff FFFFFFF F", "045 0450 0450006 "},
        {"'yyyy' \"MM\" \\d %d", "yyyy MM d 1"},
        {"41", "41"},
        {"", ""},
    };
    for (auto [pattern, text] : cases)
        EXPECT_EQ(DateTimePattern::format(t, pattern), text) << pattern;
    // Three malformed patterns: a quote left open, eight fraction digits where seven is the most,
    // and a backslash with nothing to escape.
    EXPECT_THROW(DateTimePattern::format(t, "'open"), std::invalid_argument);
    EXPECT_THROW(DateTimePattern::format(t, "ffffffff"), std::invalid_argument);
    EXPECT_THROW(DateTimePattern::format(t, "HH\\"), std::invalid_argument);
}

TEST(DateTimePatternTest, ParsesExactly) {
    DateTime today = DateTime::make(2024, 5, 1);
    // Parts the pattern lacks are filled in from `today`, as for "18:45". A two-digit 99 becomes
    // 1999, and 12 AM is hour 0.
    const std::tuple<const char*, const char*, DateTime> cases[] = {
        {"2024-05-01 08:30:15", "yyyy-MM-dd HH:mm:ss", DateTime::make(2024, 5, 1, 8, 30, 15)},
        {"1/2/99 7:05", "d/M/yy H:mm", DateTime::make(1999, 2, 1, 7, 5)},
        {"03 Mar 2021 12 AM", "dd MMM yyyy hh tt", DateTime::make(2021, 3, 3, 0, 0)},
        {"18:45", "HH:mm", DateTime::make(2024, 5, 1, 18, 45)},
        {"2024-05-01 08:30:15.5", "yyyy-MM-dd HH:mm:ss.f",
         DateTime::make(2024, 5, 1, 8, 30, 15, 500)},
    };
    for (auto [text, pattern, expected] : cases) {
        EXPECT_EQ(DateTimePattern::parseExact(text, pattern, today), expected) << text;
    }
    // Text too short, text left over, too few year digits, letters for digits, and an hour beyond
    // the 12-hour clock.
    const std::pair<const char*, const char*> bad[] = {{"2024-05-01", "yyyy-MM-dd HH"},
                                                       {"2024-05-01 x", "yyyy-MM-dd"},
                                                       {"24-05-01", "yyyy-MM-dd"},
                                                       {"ab:cd", "HH:mm"},
                                                       {"13 PM", "hh tt"}};
    for (auto [text, pattern] : bad) {
        EXPECT_THROW(DateTimePattern::parseExact(text, pattern), std::invalid_argument) << text;
    }
    // These texts match their patterns but name a day or hour that does not exist, hence the other
    // exception type.
    EXPECT_THROW(DateTimePattern::parseExact("2023-02-29", "yyyy-MM-dd"), std::out_of_range);
    EXPECT_THROW(DateTimePattern::parseExact("25:00", "HH:mm"), std::out_of_range);
}

}  // namespace
