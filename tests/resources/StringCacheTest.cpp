/*
 * Checks that StringCache builds a text once per key and returns the stored one afterwards,
 * whatever parts later calls pass. Keys may be one string, two strings or two numbers, and number
 * texts have a memo of their own. Results are references into the cache, so several tests compare
 * addresses as well as text.
 */
#include "resources/StringCache.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace {

class StringCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { StringCache::reset(); }
    void TearDown() override { StringCache::reset(); }
    // Bound before SetUp runs, so reset has to empty this same instance rather than replace it.
    StringCache& cache = StringCache::getInstance();
};

TEST_F(StringCacheTest, EntriesAreBuiltByLinkType) {
    // Format takes the first part as the template: {1} becomes "x" and {2} becomes "y". An unknown
    // type such as 42 gives the first part, and an empty list gives an empty text.
    const std::tuple<int, std::vector<std::string_view>, const char*> cases[] = {
        {StringCache::LINK_STR_Profile, {"a", "b", "c"}, "abc"},
        {StringCache::LINK_STR_Format, {"{1} of {2}", "x", "y"}, "x of y"},
        {StringCache::LINK_STR_NONE, {"first", "second"}, "first"},
        {StringCache::LINK_AUDIO_URL, {"hit01"}, "audio/hit01"},
        {StringCache::LINK_IMG_URL, {"icon/a.png"}, "images/icon/a.png"},
        {42, {"other"}, "other"},
        {StringCache::LINK_STR_NONE, {}, ""},
    };
    int n = 0;
    for (const auto& [link, parts, text] : cases) {
        // A new key per case, because a repeated key would return the text of the first case.
        EXPECT_EQ(cache.getCacheString("k" + std::to_string(n++), link, std::span(parts)), text);
    }
}

TEST_F(StringCacheTest, TheFirstRequestFixesTheText) {
    EXPECT_EQ(cache.getCacheString("k", StringCache::LINK_STR_Profile, {"a", "b"}), "ab");
    EXPECT_EQ(cache.getCacheString("k", StringCache::LINK_STR_Profile, {"c", "d"}), "ab");
    EXPECT_EQ(cache.getCacheString(5, 1, StringCache::LINK_STR_NONE, {"one"}), "one");
    EXPECT_EQ(cache.getCacheString(5, 1, StringCache::LINK_STR_NONE, {"two"}), "one");
    EXPECT_EQ(cache.getCacheString("k", "s", StringCache::LINK_STR_NONE, {"x"}), "x");
    EXPECT_EQ(cache.getCacheString("k", "s", StringCache::LINK_STR_NONE, {"y"}), "x");
    // The three memos are apart.
    EXPECT_EQ(&cache.getCacheString("k", 0, {}), &cache.getCacheString("k", 0, {}));
    // These calls look up entries made above, "ab" under "k" and "x" under "k" and "s", so their
    // empty part lists do not matter.
    EXPECT_NE(&cache.getCacheString("k", 0, {}), &cache.getCacheString("k", "s", 0, {}));
}

TEST_F(StringCacheTest, NumberedKeysDoNotCollide) {
    // The sub numbers are ones that a packed key could mix up: with type * 1000 + sub, the pair
    // (1, -1000) would become 0, the same as (0, 0).
    const std::tuple<int, int, const char*> entries[] = {
        {StringCache::EXP, 1000, "exp 1000"},
        {StringCache::EQU_SRC, 0, "equ 0"},
        {StringCache::EXP, 0, "exp 0"},
        {StringCache::ADD_TO_NUM + 2, 5, "gain 5"},
        {StringCache::ADD_TO_NUM + 102, 5, "loss 5"},
        {1, -1000, "negative"},
        {0, -1000000, "other negative"}};
    // The entries are stored in full before the first is read back, so an overwritten one shows a
    // wrong text and a lost one shows "?".
    for (const auto& [type, sub, text] : entries) {
        cache.getCacheString(type, sub, StringCache::LINK_STR_NONE, {text});
    }
    for (const auto& [type, sub, text] : entries) {
        EXPECT_EQ(cache.getCacheString(type, sub, StringCache::LINK_STR_NONE, {"?"}), text);
    }
}

TEST_F(StringCacheTest, TwoLevelEntriesAreCheckedAndReplaced) {
    cache.resetString("k", "s", "t");
    // Resetting an entry that does not exist must not create it.
    EXPECT_FALSE(cache.checkInDstr("k", "s"));
    const std::string& entry = cache.getCacheString("k", "s", StringCache::LINK_STR_NONE, {"old"});
    EXPECT_TRUE(cache.checkInDstr("k", "s"));
    EXPECT_FALSE(cache.checkInDstr("k", "other"));
    EXPECT_FALSE(cache.checkInDstr("s", "k"));
    cache.resetString("k", "s", "new");
    // The text is replaced in place, so a reference handed out earlier sees the new value.
    EXPECT_EQ(entry, "new");
    EXPECT_EQ(cache.getCacheString("k", "s", StringCache::LINK_STR_NONE, {"x"}), "new");
}

TEST_F(StringCacheTest, NumberTextsAreMadeOnce) {
    const std::string& first = cache.getNumStr(-7);
    EXPECT_EQ(first, "-7");
    EXPECT_EQ(&cache.getNumStr(-7), &first);
    for (int i = 0; i < 5000; ++i) cache.getNumStr(i);  // many more entries keep it in place
    EXPECT_EQ(&cache.getNumStr(-7), &first);
    EXPECT_EQ(cache.getNumStr(2147483647), "2147483647");
}

}  // namespace
