/*
 * Pins down the ranges and the repeatability of engine::Random, whose static sequence is restarted
 * by seed(), so each test seeds before it draws.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(RandomTest, RangeIncludesTheMinimumAndExcludesTheMaximum) {
    engine::Random::seed(7);
    std::set<int> seen;
    // A thousand draws over five values make a missing one practically impossible, and the fixed
    // seed keeps the result the same on every run.
    for (int i = 0; i < 1000; ++i) seen.insert(engine::Random::range(3, 8));
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7}));
    EXPECT_EQ(engine::Random::range(5, 5), 5);
    EXPECT_EQ(engine::Random::range(5, 2), 5);
}

TEST(RandomTest, ASeedRepeatsTheDraws) {
    engine::Random::seed(42);
    const int first = engine::Random::range(0, 1000000);
    engine::Random::seed(42);
    EXPECT_EQ(engine::Random::range(0, 1000000), first);
}

TEST(RandomTest, RealsStayInTheirClosedRangeAndShareTheSeededSequence) {
    engine::Random::seed(11);
    const float first = engine::Random::range(0.0f, 10.0f);
    // Drawn after the real number, so the replay below matches only if both overloads repeat in
    // the same order from one seed.
    const int second = engine::Random::range(0, 1000);
    EXPECT_GE(first, 0.0f);
    EXPECT_LE(first, 10.0f);
    engine::Random::seed(11);
    EXPECT_EQ(engine::Random::range(0.0f, 10.0f), first);
    EXPECT_EQ(engine::Random::range(0, 1000), second);
    EXPECT_EQ(engine::Random::range(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(engine::Random::range(2.0f, 1.0f), 2.0f);
}

}  // namespace
