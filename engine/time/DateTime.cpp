/*
 * Converts between calendar parts and a single count of ticks, and does range-checked arithmetic
 * on that count. Construction and arithmetic keep the count between 0 and MaxTicks, and the
 * calendar getters rely on this. The add methods for larger units first scale to ticks with an
 * overflow check, then go through addTicks for the calendar check.
 */
#include "engine/time/DateTime.h"

#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t DaysBeforeUnixEpoch = DateTime::UnixEpochTicks / DateTime::TicksPerDay;

void checkPart(int value, int low, int high, const char* name) {
    if (value < low || value > high) {
        throw std::out_of_range(std::string("date-time ") + name +
                                " out of range: " + std::to_string(value));
    }
}

// Divides the limit instead of multiplying first, because signed overflow is undefined. For days
// the bound is 10,675,199, far more than the whole calendar holds, so no usable offset is refused.
std::int64_t checkedScale(std::int64_t value, std::int64_t unit) {
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    if (value > limit / unit || value < -(limit / unit)) {
        throw std::out_of_range("date-time offset out of range");
    }
    return value * unit;
}

}  // namespace

DateTime DateTime::fromTicks(std::int64_t ticks) {
    if (ticks < 0 || ticks > MaxTicks) {
        throw std::out_of_range("date-time ticks out of range: " + std::to_string(ticks));
    }
    return DateTime(ticks);
}

DateTime DateTime::make(int year, int month, int day, int hour, int minute, int second,
                        int millisecond) {
    using namespace std::chrono;
    checkPart(year, 1, 9999, "year");
    checkPart(month, 1, 12, "month");
    // A day below 1 becomes 0, which ok() rejects, so a negative number never wraps to a large
    // unsigned one. ok() also knows month lengths and leap years.
    year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                       std::chrono::day{static_cast<unsigned>(day < 1 ? 0 : day)}};
    if (!ymd.ok()) throw std::out_of_range("date-time day out of range: " + std::to_string(day));
    checkPart(hour, 0, 23, "hour");
    checkPart(minute, 0, 59, "minute");
    checkPart(second, 0, 59, "second");
    checkPart(millisecond, 0, 999, "millisecond");
    // sys_days counts from 1970 and is negative before it; the shift of 719,162 days makes
    // 0001-01-01 day 0.
    std::int64_t days = sys_days{ymd}.time_since_epoch().count() + DaysBeforeUnixEpoch;
    return DateTime(days * TicksPerDay + hour * TicksPerHour + minute * TicksPerMinute +
                    second * TicksPerSecond + millisecond * TicksPerMillisecond);
}

// Reverses the day shift of make. Ticks are never negative, so the division rounds down to the
// start of the day.
DateTime::Civil DateTime::civil() const {
    using namespace std::chrono;
    sys_days days{std::chrono::days{ticks_ / TicksPerDay - DaysBeforeUnixEpoch}};
    year_month_day ymd{days};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int DateTime::year() const {
    return civil().year;
}
int DateTime::month() const {
    return civil().month;
}
int DateTime::day() const {
    return civil().day;
}

// Day 0 gives (0 + 1) % 7 = 1, Monday; 1970-01-01 gives 719,163 % 7 = 4, Thursday.
int DateTime::dayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>((ticks_ / TicksPerDay + 1) % 7);
}

// Compares against the room left on either side before adding, so even extreme arguments cannot
// overflow. It negates ticks_, not the argument, since the lowest 64-bit value has no positive
// counterpart.
DateTime DateTime::addTicks(std::int64_t ticks) const {
    if ((ticks > 0 && ticks > MaxTicks - ticks_) || (ticks < 0 && ticks < -ticks_)) {
        throw std::out_of_range("date-time arithmetic leaves the calendar range");
    }
    return DateTime(ticks_ + ticks);
}

DateTime DateTime::addSeconds(std::int64_t seconds) const {
    return addTicks(checkedScale(seconds, TicksPerSecond));
}

DateTime DateTime::addMilliseconds(std::int64_t milliseconds) const {
    return addTicks(checkedScale(milliseconds, TicksPerMillisecond));
}

DateTime DateTime::addDays(std::int64_t days) const {
    return addTicks(checkedScale(days, TicksPerDay));
}

}  // namespace engine
