/*
 * Turns time stamps and second counts into display text. Stamps and absolute seconds become
 * device-local moments through the local epoch, without the server offset that TimeManager keeps.
 * Durations are divided into units and shown either as numbers followed by texts looked up by id,
 * or as clock digits built by digitPair. Changing units, digitPair or floorDiv therefore affects
 * several of the public formats at once.
 */
#include "core/TimeTransform.h"

#include <limits>
#include <stdexcept>

#include "core/TimeManager.h"
#include "data/LanUtil.h"
#include "engine/time/DateTime.h"
#include "engine/time/DateTimePattern.h"
#include "engine/time/WallClock.h"
#include "resources/StringCache.h"

using engine::DateTime;

namespace {

constexpr int Day = 86400;

std::string text(int id) {
    return LanUtil::getValue(id);
}

std::string twoDigits(int value) {
    return TimeManager::checkTimeNum(value);
}

// v ÷ 10 followed by v mod 10, from the shared number texts.
std::string digitPair(long long value) {
    // A value below 10 gets its leading zero from the quotient: 7 gives "0" and "7". Larger values
    // keep all their digits: 125 gives "12" and "5".
    StringCache& cache = StringCache::getInstance();
    std::string out = cache.getNumStr(static_cast<int>(value / 10));
    return out += cache.getNumStr(static_cast<int>(value % 10));
}

long long floorDiv(long long a, long long b) {
    // C++ division rounds toward zero, so an inexact result with differing signs is lowered by
    // one: -90 / 60 gives -1 here and -2 is returned.
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The device-local wall-clock moment of a Unix time.
DateTime momentOfTicks(std::int64_t ticks) {
    return engine::WallClock::localEpoch().addTicks(ticks);
}
DateTime momentOfStamp(std::string_view stamp) {
    return momentOfTicks(TimeManager::stampTicks(stamp));
}
DateTime momentOfSeconds(std::int64_t seconds) {
    return engine::WallClock::localEpoch().addSeconds(seconds);
}

std::string dateText(DateTime t) {
    // Month and day are not padded: "2024-3-5".
    return std::to_string(t.year()) + "-" + std::to_string(t.month()) + "-" +
           std::to_string(t.day());
}

std::string count(long long value, int unitText) {
    return std::to_string(value) + text(unitText);
}

}  // namespace

TimeTransform& TimeTransform::getInstance() {
    static const std::shared_ptr<TimeTransform> instance(new TimeTransform());
    return *instance;
}

std::string TimeTransform::GetNoralTime(std::string_view timeStamp) const {
    // A stamp that does not parse throws from stampTicks, and the exception reaches the caller.
    DateTime t = momentOfStamp(timeStamp);
    return dateText(t) + " " + twoDigits(t.hour()) + ":" + twoDigits(t.minute()) + ":" +
           twoDigits(t.second());
}

std::string TimeTransform::GetNoralTime2(std::string_view timeStamp) const {
    DateTime t = momentOfStamp(timeStamp);
    return dateText(t) + " " + twoDigits(t.hour()) + ":" + twoDigits(t.minute());
}

std::string TimeTransform::GetNoralTime3(std::string_view timeStamp) const {
    return dateText(momentOfStamp(timeStamp));
}

std::string TimeTransform::getFormatNormalTime(std::string_view timeStamp) const {
    DateTime t = momentOfStamp(timeStamp);
    DateTime now = engine::WallClock::localNow();
    std::string clock = std::to_string(t.hour()) + ":" + twoDigits(t.minute());
    std::string monthDay = std::to_string(t.month()) + "-" + std::to_string(t.day());
    // A moment from an earlier year is the one case that shows its year, as in "2023-12-31
    // 9:05:07"; the hour is not padded.
    if (now.year() > t.year()) {
        return std::to_string(t.year()) + "-" + monthDay + " " + clock + ":" +
               twoDigits(t.second());
    }
    if (now.month() > t.month() || now.day() > t.day()) {
        return monthDay + " " + clock + ":" + twoDigits(t.second());
    }
    return monthDay + "    " + clock;
}

std::string TimeTransform::transSeconds13(std::int64_t sec,
                                          std::optional<std::string_view> format) const {
    // Without a format, text 31 serves as the pattern.
    std::string pattern = format ? std::string(*format) : text(31);
    return engine::DateTimePattern::format(momentOfSeconds(sec), pattern);
}

std::string TimeTransform::transSeconds8(std::uint64_t sec, std::string_view str) const {
    // Checked before the cast, which would not preserve a count above the signed maximum.
    if (sec > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        throw std::out_of_range("second count out of range: " + std::to_string(sec));
    }
    return engine::DateTimePattern::format(momentOfSeconds(static_cast<std::int64_t>(sec)), str);
}

std::string TimeTransform::abortSeconds(int sec) const {
    // The seconds count from today's midnight, not from now: 86399 still gives today and 86400
    // tomorrow. The clock part is fixed at 23 and 59.
    DateTime day = engine::WallClock::localNow().date().addSeconds(sec);
    return engine::DateTimePattern::format(day, text(41)) + " 23" + text(24) + "59" + text(25);
}

std::string TimeTransform::GetUnix() const {
    std::int64_t ticks = engine::WallClock::utcNowTicks();
    std::int64_t seconds = floorDiv(ticks, DateTime::TicksPerSecond);
    std::int64_t rest = ticks - seconds * DateTime::TicksPerSecond;
    constexpr std::int64_t half = DateTime::TicksPerSecond / 2;
    // Rounds to the nearest second, with an exact half going to the even one: 2.5 gives 2 and 3.5
    // gives 4. The floor division keeps rest from being negative, which this comparison needs.
    if (rest > half || (rest == half && seconds % 2 != 0)) ++seconds;
    return std::to_string(seconds);
}

std::string TimeTransform::secondFill(int sec) const {
    return twoDigits(sec);
}

std::string TimeTransform::units(int n, bool showSecond, bool withDays) const {
    // Zero is answered first because the steps below skip empty parts and would return no text. A
    // negative count does return an empty text.
    if (n == 0) return "0";
    std::string out;
    if (n < 0) return out;
    // Each step takes its unit and leaves the remainder: 90061 gives 1 day, 1 hour, 1 minute and 1
    // second. Without days the hours take them in and the count starts at 25 hours.
    if (withDays && n >= Day) {
        out += count(n / Day, 23);
        n %= Day;
    }
    if (n >= 3600) {
        out += count(n / 3600, 24);
        n %= 3600;
    }
    if (n >= 60) {
        out += count(n / 60, 25);
        n %= 60;
    }
    if (n > 0 && showSecond) out += count(n, 26);
    return out;
}

std::string TimeTransform::transSeconds1(int HowManySecond, bool showSecond) const {
    return units(HowManySecond, showSecond, true);
}

std::string TimeTransform::transSeconds3(int HowManySecond, bool showSecond) const {
    return units(HowManySecond, showSecond, false);
}

std::string TimeTransform::transTimeLeft(int n) const {
    if (n == 0) return "0";
    // Shows the largest unit alone, rounded down: 90000 gives 1 with text 23. Below a minute it
    // shows 0 with text 25.
    if (n >= Day) return count(n / Day, 23);
    if (n >= 3600) return count(n / 3600, 24);
    if (n >= 60) return count(n / 60, 25);
    return count(0, 25);
}

std::string TimeTransform::transSeconds2(std::int64_t n) const {
    if (n == 0) return "0";
    // From eight days, 691200 seconds, the text is fixed, so the highest day count shown is 7.
    // Below one hour the text is fixed as well.
    if (n >= 8 * Day) return text(30);
    if (n >= Day) return count(n / Day, 27);
    if (n >= 3600) return count(n / 3600, 28);
    return text(29);
}

std::string TimeTransform::transSeconds4(std::int64_t n) const {
    if (n == 0) return "0";
    // Under a day this is a clock, 3725 giving "01:02:05"; from a day on it is whole days, 90000
    // giving 1 with text 27.
    if (n < Day) return transSeconds6(static_cast<int>(n), true);
    return count(n / Day, 27);
}

std::string TimeTransform::transSeconds14(int sec) const {
    // Negative counts are treated as 0. The bounds are the last second of each step, so their
    // order matters: 59 seconds, then one hour, one day, and 30, 90, 180 and 360 days, each less
    // one second.
    long long s = sec < 0 ? 0 : sec;
    if (s == 0) return text(100747);
    if (s <= 59) return text(100748);
    if (s <= 3599) return count(s / 60 % 60, 100749);
    if (s <= 86399) return count(s / 3600, 100750);
    if (s <= 2591999) return count(s / 3600 / 24, 100751);
    if (s <= 7775999) return text(100752);
    if (s <= 15551999) return text(100753);
    if (s <= 31103999) return text(100754);
    return text(100755);
}

std::string TimeTransform::transSeconds11(int sec) const {
    // Days, hours, minutes and seconds all appear, even when zero, and without padding: 90061
    // gives "1天1时1分1秒".
    long long hours = floorDiv(sec, 3600);
    return std::to_string(hours / 24) + "天" + std::to_string(hours % 24) + "时" +
           std::to_string(floorDiv(sec, 60) % 60) + "分" + std::to_string(sec % 60) + "秒";
}

std::string TimeTransform::transSeconds6(int sec, bool showHour) const {
    long long s = sec < 0 ? 0 : sec;
    std::string minutesSeconds = digitPair(s / 60 % 60) + ":" + digitPair(s % 60);
    // Hours do not wrap at a day, so 360000 gives "100:00:00". With hours hidden they are dropped,
    // not folded into the minutes: 3725 gives "02:05".
    return showHour ? digitPair(s / 3600) + ":" + minutesSeconds : minutesSeconds;
}

std::string TimeTransform::transSeconds5(int sec) const {
    // Minutes and seconds within the hour: 3725 gives "02:05".
    return digitPair(floorDiv(sec, 60) % 60) + ":" + digitPair(sec % 60);
}

std::string TimeTransform::transSeconds7(int sec) const {
    // Hours and minutes, the seconds dropped: 3725 gives "01:02".
    return digitPair(floorDiv(sec, 3600)) + ":" + digitPair(floorDiv(sec, 60) % 60);
}

std::string TimeTransform::transSeconds9(int sec) const {
    // Splits like transSeconds6 but puts a unit text after each pair: 3725 gives 01, 02 and 05,
    // followed by texts 109908, 25 and 26.
    long long s = sec < 0 ? 0 : sec;
    return digitPair(s / 3600) + text(109908) + digitPair(s / 60 % 60) + text(25) +
           digitPair(s % 60) + text(26);
}
