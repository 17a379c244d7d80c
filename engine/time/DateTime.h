#pragma once

#include <compare>
#include <cstdint>

namespace engine {

// A wall-clock date-time without a time zone, in ticks of 100 ns from 0001-01-01 00:00:00.
// Years 1 to 9999; arithmetic that leaves that range throws std::out_of_range.
class DateTime {
  public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;
    static constexpr std::int64_t MaxTicks =
        3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    // Ticks of 1970-01-01 00:00:00.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // The zero date, 0001-01-01 00:00:00.
    constexpr DateTime() = default;
    static DateTime fromTicks(std::int64_t ticks);
    // Throws std::out_of_range when a part is outside its calendar range.
    static DateTime make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);
    // 1970-01-01 00:00:00 as a plain date-time.
    static DateTime unixEpoch() { return fromTicks(UnixEpochTicks); }

    std::int64_t ticks() const { return ticks_; }
    int year() const;
    int month() const;
    int day() const;
    int hour() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    int minute() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    int second() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    int millisecond() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
    // Fraction of the second in ticks (0 to 9 999 999).
    int fractionTicks() const { return static_cast<int>(ticks_ % TicksPerSecond); }
    // Sunday 0 ... Saturday 6.
    int dayOfWeek() const;
    // The same day at 00:00:00.
    DateTime date() const { return DateTime(ticks_ - ticks_ % TicksPerDay); }

    DateTime addTicks(std::int64_t ticks) const;
    DateTime addSeconds(std::int64_t seconds) const;
    DateTime addMilliseconds(std::int64_t milliseconds) const;
    DateTime addDays(std::int64_t days) const;

    // Difference in ticks.
    std::int64_t operator-(DateTime other) const { return ticks_ - other.ticks_; }
    auto operator<=>(const DateTime&) const = default;

  private:
    explicit constexpr DateTime(std::int64_t ticks) : ticks_(ticks) {}
    struct Civil {
        int year;
        int month;
        int day;
    };
    Civil civil() const;

    std::int64_t ticks_ = 0;
};

}  // namespace engine
