/*
 * Checks that URL encoding turns each byte of a text, plain letters included, into a lowercase
 * percent pair, and that the absolute-value helpers cope with negative zero and the smallest int.
 */
#include "core/QOR_DataUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(QOR_DataUtilsTest, UrlEncodeWritesEveryByte) {
    const std::pair<std::string, const char*> cases[] = {
        {"a b", "%61%20%62"},          {"\n", "%0a"},  {"", ""}, {"确", "%e7%a1%ae"},
        {std::string(1, '\0'), "%00"}, {"\xff", "%ff"}};
    for (const auto& [text, encoded] : cases) EXPECT_EQ(QOR_DataUtils::UrlEncode(text), encoded);
}

TEST(QOR_DataUtilsTest, AbsoluteValues) {
    EXPECT_FALSE(std::signbit(QOR_DataUtils::absFloat(-0.0f)));
    EXPECT_EQ(QOR_DataUtils::absFloat(-2.5f), 2.5f);
    EXPECT_EQ(QOR_DataUtils::absInt(-7), 7);
    // An int has no positive counterpart for INT_MIN, so it comes back unchanged.
    EXPECT_EQ(QOR_DataUtils::absInt(INT_MIN), INT_MIN);
}

}  // namespace
