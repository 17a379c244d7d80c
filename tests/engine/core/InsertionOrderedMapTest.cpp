/*
 * Checks that the map iterates in the order keys were first added, however they are updated or
 * erased.
 */
#include "engine/core/InsertionOrderedMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> keysOf(const engine::InsertionOrderedMap<int, std::string>& map) {
    std::vector<int> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

TEST(InsertionOrderedMapTest, KeepsFirstInsertionOrderThroughUpdatesAndErasures) {
    engine::InsertionOrderedMap<int, std::string> map;
    map[30] = "c";
    map[10] = "a";
    map[20] = "b";
    map[30] = "c2";  // an update keeps the place
    EXPECT_EQ(keysOf(map), (std::vector<int>{30, 10, 20}));
    EXPECT_EQ(*map.find(30), "c2");
    // find returns a pointer to the value, null for a key that is not there.
    EXPECT_EQ(map.find(40), nullptr);

    EXPECT_TRUE(map.erase(10));
    // The result tells whether something was erased, so a second try gives false.
    EXPECT_FALSE(map.erase(10));
    map[10] = "again";  // erased and added again: goes to the end
    EXPECT_EQ(keysOf(map), (std::vector<int>{30, 20, 10}));

    // Drops 30 and 20, leaving just the key that was added again.
    map.eraseIf([](int key, const std::string&) { return key >= 20; });
    EXPECT_EQ(keysOf(map), (std::vector<int>{10}));
}

}  // namespace
