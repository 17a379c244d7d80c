/*
 * Checks that numeric addresses pass through unchanged, that an empty host gives an empty list,
 * and that localhost yields a loopback address.
 */
#include "engine/web/HostResolver.h"

#include <gtest/gtest.h>

namespace {

using engine::HostResolver;

TEST(HostResolverTest, NumericAddressesComeBackAsTheyAreAndNoNameGivesNothing) {
    EXPECT_EQ(HostResolver::resolve("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(HostResolver::resolve("::1"), std::vector<std::string>{"::1"});
    EXPECT_TRUE(HostResolver::resolve("").empty());
    EXPECT_TRUE(HostResolver::isIPv6("::1"));
    EXPECT_FALSE(HostResolver::isIPv6("127.0.0.1"));
}

TEST(HostResolverTest, LocalhostResolvesToALoopbackAddress) {
    auto addresses = HostResolver::resolve("localhost");
    ASSERT_FALSE(addresses.empty());
    // Either family may come first, depending on how the machine is set up.
    EXPECT_TRUE(addresses[0] == "127.0.0.1" || addresses[0] == "::1") << addresses[0];
}

}  // namespace
