#pragma once

#include <cstdint>

namespace engine {

// The one uniform random source of the game: integers over [min, max), reals over [min, max],
// a seed for tests.
class Random {
  public:
    // min when max <= min.
    static int range(int min, int max);
    // min when max <= min.
    static float range(float min, float max);
    static void seed(std::uint32_t value);
};

}  // namespace engine
