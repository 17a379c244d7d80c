/*
 * Both ranges draw from one generator, seeded by the system on first use; seed() restarts its
 * sequence.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {
std::mt19937& generator() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
}  // namespace

int Random::range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends, so range(0, 3) yields 0, 1 or 2.
    return std::uniform_int_distribution<int>(min, max - 1)(generator());
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(generator());
}

void Random::seed(std::uint32_t value) {
    generator().seed(value);
}

}  // namespace engine
