/*
 * Checks the number and string formatting used for the editor's saved files.
 */
#include "tools/EditorStore.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorStoreTest, TwoDecimalsRoundHalvesAwayFromZero) {
    // 0.125 is exact in binary, a true half, and rounds up; 9.995 is stored slightly below its
    // half and rounds down. A result of zero loses its minus sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {{12, "12.00"},     {3.456, "3.46"},  {1400.5, "1400.50"}, {0.125, "0.13"},
                 {-0.125, "-0.13"}, {-0.001, "0.00"}, {9.995, "9.99"},     {99.996, "100.00"},
                 {-1.5, "-1.50"},   {0, "0.00"},      {3.456f, "3.46"},    {8.1f, "8.10"}};
    for (const auto& c : cases) EXPECT_EQ(EditorStore::fixed2(c.value), c.text) << c.value;
}

TEST(EditorStoreTest, StringsAreEscapedForTheirLanguage) {
    EXPECT_EQ(EditorStore::jsonString("plain 名字"), "\"plain 名字\"");
    // JSON writes the control character in hex, Lua in three decimal digits.
    EXPECT_EQ(EditorStore::jsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
    EXPECT_EQ(EditorStore::luaString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\001\"");
    EXPECT_EQ(EditorStore::luaString("x\"}, os.exit() --"), "\"x\\\"}, os.exit() --\"");
}

}  // namespace
