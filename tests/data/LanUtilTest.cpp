/*
 * Checks the language helpers: placeholder replacement, display width, number detection, the
 * key=value text table and strict composite formatting. The formatting functions work on their
 * arguments alone, while getValue and setData share one static table whose mere existence changes
 * what a lookup returns.
 */
#include "data/LanUtil.h"

#include <gtest/gtest.h>

namespace {

// The text table is static, so it is cleared on both sides of a test; otherwise keys set by one
// test would show up in the next.
class LanUtilTest : public ::testing::Test {
  protected:
    void SetUp() override { LanUtil::reset(); }
    void TearDown() override { LanUtil::reset(); }
};

TEST_F(LanUtilTest, NumberedPlaceholdersAreReplacedInIncreasingOrder) {
    EXPECT_EQ(LanUtil::formateStr({"{1} of {2}", "3", "5"}), "3 of 5");
    // Replacement runs over the result so far: {1} becomes {2}, which the next argument then turns
    // into x.
    EXPECT_EQ(LanUtil::formateStr({"{1}", "{2}", "x"}), "x");
    // {2} has no argument and stays, while both occurrences of {1} are replaced.
    EXPECT_EQ(LanUtil::formateStr({"{2}{1}{1}", "a"}), "{2}aa");
    // {1} must not match the start of {10}, which takes the tenth argument.
    EXPECT_EQ(LanUtil::formateStr({"{10}{1}", "a", "", "", "", "", "", "", "", "", "ten"}), "tena");
    EXPECT_EQ(LanUtil::formateStr(LanUtil::Parts{}), "");
    // A nested concatenation between two formats leaves both intact.
    std::string first = LanUtil::formateStr({"{1}!", LanUtil::StringProfile({"a", "b"})});
    EXPECT_EQ(first + LanUtil::formateStr({"{1}?", "c"}), "ab!c?");
}

TEST_F(LanUtilTest, NamedPlaceholdersFollowTableOrder) {
    // a is handled before b, so the {b} that a brings in is still replaced.
    LanUtil::StringTable strings{{"a", "{b}"}, {"b", "2"}};
    EXPECT_EQ(LanUtil::formateStr("{a}-{b}", strings), "2-2");
    // A null value leaves its placeholder in the text.
    LanUtil::ObjectTable objects{{"n", -4}, {"f", 0.5}, {"t", true}, {"s", "x"}, {"z", nullptr}};
    EXPECT_EQ(LanUtil::formateStr("{n} {f} {t} {s} {z}", objects), "-4 0.5 True x {z}");
}

TEST_F(LanUtilTest, DisplayLength) {
    // Characters below U+00FF count 1 and those from U+00FF up count 2, so "ab确定" is 1+1+2+2 = 6.
    // The emoji counts 4, matching two UTF-16 units of 2.
    const std::pair<std::string, int> cases[] = {{"ab确定", 6},
                                                 {"", 0},
                                                 {"\xc3\xbe", 1} /* U+00FE */,
                                                 {"\xc3\xbf", 2} /* U+00FF */,
                                                 {"\U0001F600", 4}};
    for (const auto& [text, length] : cases) EXPECT_EQ(LanUtil::getStrLen(text), length) << text;
}

TEST_F(LanUtilTest, NumberCharacters) {
    // Number characters of any script pass, including fractions and Roman numerals, but signs,
    // points and the ideograph for one do not. Empty text passes.
    const std::pair<std::string, bool> cases[] = {
        {"0123", true}, {"", true},     {"١٢٣", true} /* Arabic-Indic digits */,
        {"½Ⅻ²", true},  {"12a", false}, {"-1", false},
        {"1.5", false}, {"一", false}};
    for (const auto& [text, number] : cases) EXPECT_EQ(LanUtil::isNumber(text), number) << text;
}

TEST_F(LanUtilTest, KeyValueTable) {
    // With no table a text key gives "". Once a table exists, an unknown key gives the key itself.
    EXPECT_EQ(LanUtil::getValue("a"), "");
    EXPECT_EQ(LanUtil::getValue(24), "24");
    // Covers the line rules: a value may contain one further '=' but x with three is dropped, the
    // first a wins over a=z, and a written \n becomes a line break.
    LanUtil::setData("  a=b=c\r\nd=e\na=z\n\nbad\nx=1=2=3\nl=one\\ntwo\n=empty key\n  \n");
    EXPECT_EQ(LanUtil::getValue("a"), "b=c");
    EXPECT_EQ(LanUtil::getValue("d"), "e");
    EXPECT_EQ(LanUtil::getValue("l"), "one\ntwo");
    EXPECT_EQ(LanUtil::getValue(""), "empty key");
    EXPECT_EQ(LanUtil::getValue("x"), "x");
    EXPECT_EQ(LanUtil::getValue("bad"), "bad");
    // A second call adds to the table: q is new, and d keeps its first value.
    LanUtil::setData("d=later\nq=r");
    EXPECT_EQ(LanUtil::getValue("d"), "e");
    EXPECT_EQ(LanUtil::getValue("q"), "r");
}

TEST_F(LanUtilTest, EmptyContentStillCreatesTheTable) {
    // Blank content adds no keys but does create the table, so the lookup returns "k" instead of
    // "".
    LanUtil::setData("   ");
    EXPECT_EQ(LanUtil::getValue("k"), "k");
}

TEST_F(LanUtilTest, CompositeFormattingRejectsMalformedPatterns) {
    const std::vector<std::string> args{"a", "b"};
    EXPECT_EQ(LanUtil::compositeFormat("{1}{0}{{x}}", args), "ba{x}");
    EXPECT_EQ(LanUtil::compositeFormat("none", args), "none");
    // Any stray brace or an index without an argument makes the whole call return no value, not a
    // partly formatted text.
    for (const char* bad : {"{", "}", "{2}", "{x}", "{}", "a{0", "{0}}"})
        EXPECT_FALSE(LanUtil::compositeFormat(bad, args)) << bad;
}

}  // namespace
