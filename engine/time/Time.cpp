/*
 * Keeps real, frame and fixed-step clocks in one shared, mutex-guarded state. sourceNow yields
 * seconds from either the steady clock or a hand-moved counter; beginFrame turns the change since
 * the last frame into the scaled and unscaled clocks. Between beginFixedStep and endFixedStep,
 * time and deltaTime answer from the fixed clock instead. Switching between real and manual
 * sources carries the current reading over, so time does not jump.
 */
#include "engine/time/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

struct Clocks {
    std::mutex mutex;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool manual = false;
    double manualNow = 0;
    // Source reading at the last beginFrame, from which the next delta is measured.
    double lastReal = 0;
    double time = 0;
    double deltaTime = 0;
    double unscaledTime = 0;
    double unscaledDeltaTime = 0;
    std::int64_t frameCount = 0;
    double timeScale = 1.0;
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;
    bool inFixedStep = false;
    double maximumDeltaTime = 1.0 / 3;
    // Wall-clock moment that corresponds to manualNow = 0.
    std::chrono::system_clock::time_point manualWallStart = std::chrono::system_clock::now();
};

// Built on first use, so start-up is the moment some Time function first runs.
Clocks& clocks() {
    static Clocks c;
    return c;
}

// The caller must hold the mutex. It is not recursive, so code holding it must not call the public
// Time functions either.
double sourceNow(Clocks& c) {
    if (c.manual) return c.manualNow;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - c.start).count();
}

}  // namespace

double Time::time() {
    std::lock_guard l(clocks().mutex);
    return clocks().inFixedStep ? clocks().fixedTime : clocks().time;
}
double Time::deltaTime() {
    std::lock_guard l(clocks().mutex);
    return clocks().inFixedStep ? clocks().fixedDeltaTime : clocks().deltaTime;
}
double Time::unscaledTime() {
    std::lock_guard l(clocks().mutex);
    return clocks().unscaledTime;
}
double Time::unscaledDeltaTime() {
    std::lock_guard l(clocks().mutex);
    return clocks().unscaledDeltaTime;
}
double Time::realtimeSinceStartup() {
    std::lock_guard l(clocks().mutex);
    return sourceNow(clocks());
}
std::int64_t Time::frameCount() {
    std::lock_guard l(clocks().mutex);
    return clocks().frameCount;
}
double Time::timeScale() {
    std::lock_guard l(clocks().mutex);
    return clocks().timeScale;
}
void Time::setTimeScale(double scale) {
    std::lock_guard l(clocks().mutex);
    // Negative scales become 0, which stops scaled time while unscaled time goes on.
    clocks().timeScale = scale < 0 ? 0 : scale;
}
double Time::fixedDeltaTime() {
    std::lock_guard l(clocks().mutex);
    return clocks().fixedDeltaTime;
}
void Time::setFixedDeltaTime(double seconds) {
    std::lock_guard l(clocks().mutex);
    // Zero and negative steps are ignored and the old value stays.
    if (seconds > 0) clocks().fixedDeltaTime = seconds;
}

double Time::fixedTime() {
    std::lock_guard l(clocks().mutex);
    return clocks().fixedTime;
}
bool Time::inFixedStep() {
    std::lock_guard l(clocks().mutex);
    return clocks().inFixedStep;
}
void Time::beginFixedStep() {
    std::lock_guard l(clocks().mutex);
    // The clock moves before the step's code runs, so the first default step sees time() as 0.02,
    // not 0.
    clocks().fixedTime += clocks().fixedDeltaTime;
    clocks().inFixedStep = true;
}
void Time::endFixedStep() {
    std::lock_guard l(clocks().mutex);
    clocks().inFixedStep = false;
}
double Time::maximumDeltaTime() {
    std::lock_guard l(clocks().mutex);
    return clocks().maximumDeltaTime;
}
void Time::setMaximumDeltaTime(double seconds) {
    std::lock_guard l(clocks().mutex);
    if (seconds > 0) clocks().maximumDeltaTime = seconds;
}

std::chrono::system_clock::time_point Time::utcNow() {
    std::lock_guard l(clocks().mutex);
    const Clocks& c = clocks();
    if (!c.manual) return std::chrono::system_clock::now();
    return c.manualWallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                   std::chrono::duration<double>(c.manualNow));
}

int Time::localUtcOffsetSeconds() {
    // utcNow locks the mutex itself, so this function must not hold it.
    std::time_t now = std::chrono::system_clock::to_time_t(utcNow());
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff);
}

void Time::setManualWallClock(std::chrono::system_clock::time_point utc) {
    std::lock_guard l(clocks().mutex);
    Clocks& c = clocks();
    // Subtracts the manual seconds already elapsed, so utcNow returns exactly the given moment
    // now. With manualNow at 5, the start lies 5 seconds before utc.
    c.manualWallStart = utc - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                  std::chrono::duration<double>(c.manualNow));
}

void Time::beginFrame() {
    std::lock_guard l(clocks().mutex);
    Clocks& c = clocks();
    double now = sourceNow(c);
    double delta = now - c.lastReal;
    c.lastReal = now;
    c.unscaledDeltaTime = delta;
    c.unscaledTime += delta;
    // The cap applies before the scale: a 2-second stall with the default cap and scale 0.5 gives
    // 1/6 second. The unscaled clocks above keep the full 2 seconds.
    c.deltaTime = std::min(delta, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    ++c.frameCount;
}

void Time::useManualClock() {
    std::lock_guard l(clocks().mutex);
    Clocks& c = clocks();
    // Must run before manual is set, because sourceNow would then return the old manualNow instead
    // of the real reading.
    c.manualNow = sourceNow(c);
    c.manual = true;
}

void Time::useRealClock() {
    std::lock_guard l(clocks().mutex);
    Clocks& c = clocks();
    // Moves the start back by the manual reading, so the real clock continues from there: at 10
    // manual seconds, start lies 10 seconds ago.
    c.start = std::chrono::steady_clock::now() -
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(c.manualNow));
    c.manual = false;
}

// realtimeSinceStartup and the manual wall clock move at once; the frame clocks follow at the next
// beginFrame.
void Time::advanceManualClock(double seconds) {
    std::lock_guard l(clocks().mutex);
    clocks().manualNow += seconds;
}

// Resets the values but keeps the chosen clock source, so a manual clock stays manual and restarts
// at 0. The mutex rules out assigning a fresh Clocks, so a new field, or a changed default, must
// be repeated here.
void Time::reset() {
    std::lock_guard l(clocks().mutex);
    bool manual = clocks().manual;
    Clocks& c = clocks();
    c.start = std::chrono::steady_clock::now();
    c.manualNow = c.lastReal = c.time = c.deltaTime = c.unscaledTime = c.unscaledDeltaTime = 0;
    c.frameCount = 0;
    c.timeScale = 1.0;
    c.fixedDeltaTime = 0.02;
    c.fixedTime = 0;
    c.inFixedStep = false;
    c.maximumDeltaTime = 1.0 / 3;
    c.manualWallStart = std::chrono::system_clock::now();
    c.manual = manual;
}

}  // namespace engine
