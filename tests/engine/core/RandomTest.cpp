#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

TEST(RandomTest, WholeNumbersStayInTheirHalfOpenRangeAndCoverIt) {
    engine::Random::seed(3);
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        const int value = engine::Random::range(2, 10);
        ASSERT_GE(value, 2);
        ASSERT_LT(value, 10);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(engine::Random::range(5, 5), 5);
    EXPECT_EQ(engine::Random::range(5, 1), 5);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    engine::Random::seed(11);
    const float first = engine::Random::range(0.0f, 10.0f);
    const int second = engine::Random::range(0, 1000);
    engine::Random::seed(11);
    EXPECT_EQ(engine::Random::range(0.0f, 10.0f), first);
    EXPECT_EQ(engine::Random::range(0, 1000), second);
    EXPECT_EQ(engine::Random::range(2.0f, 2.0f), 2.0f);
}
