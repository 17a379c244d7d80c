#include "engine/core/Random.h"

#include <random>

namespace engine {

namespace {

std::mt19937& source() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(source());
}

float Random::range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(source());
}

void Random::seed(std::uint32_t value) {
    source().seed(value);
}

}  // namespace engine
