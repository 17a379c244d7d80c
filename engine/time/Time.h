#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// The engine's clocks. The main loop advances them once per frame; tests switch to the manual
// clock and step it by hand, so nothing waits on the wall clock.
class Time {
  public:
    // Scaled game time of the current frame and its delta, in seconds. Inside a fixed step they
    // read the fixed clock and the fixed step.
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
    // Scaled time up to which fixed steps have run.
    static double fixedTime();
    static bool inFixedStep();
    // The main loop brackets each fixed step with these.
    static void beginFixedStep();
    static void endFixedStep();
    // A frame's scaled delta never exceeds this (a long stall does not run a burst of fixed steps).
    static double maximumDeltaTime();
    static void setMaximumDeltaTime(double seconds);

    // Wall clocks of the device. Under the manual clock they start from a set moment and move
    // with advanceManualClock.
    static std::chrono::system_clock::time_point utcNow();
    // Seconds east of UTC of the device's time zone at the current moment.
    static int localUtcOffsetSeconds();
    static void setManualWallClock(std::chrono::system_clock::time_point utc);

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
