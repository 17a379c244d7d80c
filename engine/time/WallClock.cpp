/*
 * Reads time and zone offset through one swappable source held in an atomic pointer, and turns the
 * raw ticks into date-times counted from the Unix epoch. Calls load the pointer afresh, so a newly
 * installed source takes effect at the next call.
 */
#include "engine/time/WallClock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace engine {
namespace {

class SystemWallClock : public WallClockSource {
  public:
    std::int64_t utcNowTicks() const override {
        using namespace std::chrono;
        return duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                   system_clock::now().time_since_epoch())
            .count();
    }

    std::int64_t utcOffsetSeconds(std::int64_t unixSeconds) const override {
        std::time_t t = static_cast<std::time_t>(unixSeconds);
        std::tm local{};
        if (!localtime_r(&t, &local)) return 0;
        return local.tm_gmtoff;
    }
};

constinit const SystemWallClock systemClock;
// Constant-initialised, so code that runs while other globals are still being built already finds
// a valid source.
constinit std::atomic<const WallClockSource*> current{&systemClock};

const WallClockSource& source() {
    return *current.load(std::memory_order_acquire);
}

// Rounds down where plain division rounds towards zero: floorDiv(-1, 10000000) is -1, not 0, so a
// moment just before 1970 falls in the second it belongs to.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::int64_t WallClock::utcNowTicks() {
    return source().utcNowTicks();
}

std::int64_t WallClock::utcOffsetSeconds(std::int64_t unixSeconds) {
    return source().utcOffsetSeconds(unixSeconds);
}

DateTime WallClock::utcNow() {
    return DateTime::unixEpoch().addTicks(source().utcNowTicks());
}

DateTime WallClock::localNow() {
    // One source serves both reads, so a swap in between cannot mix the time of one with the
    // offset of another.
    const WallClockSource& s = source();
    std::int64_t ticks = s.utcNowTicks();
    std::int64_t offset = s.utcOffsetSeconds(floorDiv(ticks, DateTime::TicksPerSecond));
    return DateTime::unixEpoch().addTicks(ticks).addSeconds(offset);
}

DateTime WallClock::localEpoch() {
    return DateTime::unixEpoch().addSeconds(source().utcOffsetSeconds(0));
}

void WallClock::setSource(const WallClockSource* source) {
    current.store(source ? source : &systemClock, std::memory_order_release);
}

}  // namespace engine
