#pragma once

#include <atomic>
#include <cstdint>

#include "engine/time/DateTime.h"
#include "engine/time/WallClock.h"

// A calendar clock and time zone for tests, installed for its lifetime. The clock only moves
// when told to.
class FakeWallClock : public engine::WallClockSource {
  public:
    enum class Zone {
        Utc,
        Utc8,
        // UTC+1, and UTC+2 from the last Sunday of March to the last Sunday of October
        // (01:00 UTC each).
        CentralEurope,
    };

    FakeWallClock(Zone zone, engine::DateTime utcNow);
    ~FakeWallClock() override;
    FakeWallClock(const FakeWallClock&) = delete;
    FakeWallClock& operator=(const FakeWallClock&) = delete;

    void setUtcNow(engine::DateTime utcNow);
    void advanceTicks(std::int64_t ticks) { now_ += ticks; }
    void advanceSeconds(double seconds) {
        advanceTicks(static_cast<std::int64_t>(seconds * engine::DateTime::TicksPerSecond));
    }

    std::int64_t utcNowTicks() const override { return now_; }
    std::int64_t utcOffsetSeconds(std::int64_t unixSeconds) const override;

  private:
    Zone zone_;
    std::atomic<std::int64_t> now_{0};
};
