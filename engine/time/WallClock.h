#pragma once

#include <cstdint>

#include "engine/time/DateTime.h"

namespace engine {

// Where the device's calendar clock and time zone come from. The default reads the system
// clock and zone; tests install their own.
class WallClockSource {
  public:
    virtual ~WallClockSource() = default;
    // Universal time now, in ticks of 100 ns since 1970-01-01 00:00:00 UTC.
    virtual std::int64_t utcNowTicks() const = 0;
    // The device zone's offset from UTC, in seconds, at the given Unix time.
    virtual std::int64_t utcOffsetSeconds(std::int64_t unixSeconds) const = 0;
};

// The device's calendar clock and time zone. Safe to read from any thread.
class WallClock {
  public:
    static std::int64_t utcNowTicks();
    static std::int64_t utcOffsetSeconds(std::int64_t unixSeconds);
    // Universal time now as a plain date-time.
    static DateTime utcNow();
    // The device's local wall clock now.
    static DateTime localNow();
    // The Unix epoch shown on the device's local wall clock (1970-01-01 00:00 UTC in its zone).
    static DateTime localEpoch();

    // Installs a source; null goes back to the system clock. The source must outlive its use.
    static void setSource(const WallClockSource* source);
};

}  // namespace engine
