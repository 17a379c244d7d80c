#pragma once

#include <cstdint>

namespace engine {

// The engine's clocks. The main loop advances them once per frame; tests switch to the manual
// clock and step it by hand, so nothing waits on the wall clock.
class Time {
  public:
    // Scaled game time of the current frame and its delta, in seconds.
    static double time();
    static double deltaTime();
    // Game time that ignores the time scale.
    static double unscaledTime();
    static double unscaledDeltaTime();
    // Seconds since start-up, read from the clock source at the moment of the call.
    static double realtimeSinceStartup();
    static std::int64_t frameCount();

    static double timeScale();
    static void setTimeScale(double scale);
    static double fixedDeltaTime();
    static void setFixedDeltaTime(double seconds);

    // Starts a new frame: reads the clock source and advances the frame clocks.
    static void beginFrame();

    // The manual clock: realtimeSinceStartup only moves through advanceManualClock.
    static void useManualClock();
    static void useRealClock();
    static void advanceManualClock(double seconds);

    // Back to a fresh start-up state (tests).
    static void reset();
};

}  // namespace engine
