/*
 * Acts as the engine's calendar clock from construction to destruction, holding its time as ticks
 * since the Unix epoch and working out the zone offset from the Unix time it is asked about.
 */
#include "support/FakeWallClock.h"

using engine::DateTime;

namespace {

// Unix seconds of 01:00 UTC on the last Sunday of the month.
std::int64_t lastSundayAtOne(int year, int month) {
    DateTime last = DateTime::make(year, month, 31);
    // In October 2024 the 31st is a Thursday, day 4, so going back 4 days gives Sunday the 27th.
    // Starting from day 31 suits March and October, the months used below.
    DateTime sunday = last.addDays(-last.dayOfWeek());
    return (sunday.addSeconds(3600) - DateTime::unixEpoch()) / DateTime::TicksPerSecond;
}

}  // namespace

FakeWallClock::FakeWallClock(Zone zone, DateTime utcNow) : zone_(zone) {
    // Set before the clock is installed, so that the engine cannot read it without its time.
    setUtcNow(utcNow);
    engine::WallClock::setSource(this);
}

FakeWallClock::~FakeWallClock() {
    // Null goes in, not the source that was there before, so these clocks do not nest.
    engine::WallClock::setSource(nullptr);
}

void FakeWallClock::setUtcNow(DateTime utcNow) {
    now_ = utcNow - DateTime::unixEpoch();
}

std::int64_t FakeWallClock::utcOffsetSeconds(std::int64_t unixSeconds) const {
    switch (zone_) {
        case Zone::Utc:
            return 0;
        case Zone::Utc8:
            return 8 * 3600;
        case Zone::CentralEurope: {
            int year = DateTime::unixEpoch().addSeconds(unixSeconds).year();
            // The start is included and the end is not: in 2024 the offset is 7200 from 31 March
            // 01:00 UTC until just before 27 October 01:00 UTC, and 3600 otherwise.
            bool summer =
                unixSeconds >= lastSundayAtOne(year, 3) && unixSeconds < lastSundayAtOne(year, 10);
            return summer ? 2 * 3600 : 3600;
        }
    }
    return 0;
}
