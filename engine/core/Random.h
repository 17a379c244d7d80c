#pragma once

#include <cstdint>

namespace engine {

// The engine's shared random source for gameplay variety (keep times, shakes); not for secrets.
// Main thread only.
class Random {
  public:
    // A whole number from minInclusive up to, not including, maxExclusive; minInclusive when
    // the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // A number from minInclusive to maxInclusive.
    static float range(float minInclusive, float maxInclusive);
    // Restarts the sequence (tests).
    static void seed(std::uint32_t value);
};

}  // namespace engine
