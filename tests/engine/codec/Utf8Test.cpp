/*
 * Checks the conversion between UTF-8 and UTF-16, malformed input included, and the string helpers
 * for trimming, splitting, replacing and reading lines.
 */
#include "engine/codec/Utf8.h"

#include <gtest/gtest.h>

#include "engine/codec/Strings.h"

using engine::Utf8;

namespace {

TEST(Utf8Test, RoundTripsThroughUtf16) {
    for (std::string text : {"", "abc", "确定", "a\U0001F600b", "\u00FE\u07FF\uFFFD"}) {
        EXPECT_EQ(Utf8::fromUtf16(Utf8::toUtf16(text)), text);
    }
    // The emoji lies beyond U+FFFF and takes a surrogate pair: 1 + 2 = 3 units.
    EXPECT_EQ(Utf8::toUtf16("a\U0001F600").size(), 3u);
}

TEST(Utf8Test, MalformedBytesReadAsOneReplacementEach) {
    // Each byte that cannot be read yields its own replacement, so an encoded surrogate of three
    // bytes gives three. A good character right after a bad byte is kept.
    const std::pair<std::string, std::u16string> cases[] = {
        {"\xff", u"\uFFFD"},
        {"a\xe7\xa1", u"a\uFFFD\uFFFD"},          // cut short
        {"\xc0\xaf", u"\uFFFD\uFFFD"},            // overlong
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xe7x", u"\uFFFDx"},
    };
    for (const auto& [bytes, units] : cases) EXPECT_EQ(Utf8::toUtf16(bytes), units);
    // Half a surrogate pair has no UTF-8 form and is replaced as well.
    EXPECT_EQ(Utf8::fromUtf16(u"\xD800x"), "\uFFFDx");
}

TEST(TextTest, TrimSplitAndReplace) {
    EXPECT_EQ(engine::Strings::trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(engine::Strings::trim("   "), "");
    EXPECT_EQ(engine::Strings::split("a::b", ':'), (std::vector<std::string_view>{"a", "", "b"}));
    // Empty text still gives one empty piece, whereas lines() below gives none.
    EXPECT_EQ(engine::Strings::split("", ':'), (std::vector<std::string_view>{""}));
    std::string s = "aaa";
    // Inserted text is not searched again; otherwise replacing "a" with "aa" would never end.
    engine::Strings::replaceAll(s, "a", "aa");
    EXPECT_EQ(s, "aaaaaa");
}

TEST(TextTest, TrimUnicodeTakesEveryWhiteSpaceAtTheEndsOnly) {
    EXPECT_EQ(engine::Strings::trimUnicode("\u3000\u00A0 a\u3000b\u2009\t\u0085"), "a\u3000b");
    EXPECT_EQ(engine::Strings::trimUnicode("\u2028\u205F\u202F"), "");
    EXPECT_EQ(engine::Strings::trimUnicode("中文"), "中文") << "no white space to take";
    // U+FEFF is not white space in Unicode, so it stays.
    EXPECT_EQ(engine::Strings::trimUnicode("\uFEFFa"), "\uFEFFa") << "no white space";
    EXPECT_EQ(engine::Strings::trim("\u3000a"), "\u3000a") << "trim keeps to ASCII";
}

TEST(TextTest, LinesEndAtEveryKindOfLineEnd) {
    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(engine::Strings::lines("a\nb\r\nc\rd"), (Lines{"a", "b", "c", "d"}));
    // A line end closes its line and opens no further one, so the final \r\n adds no empty line.
    EXPECT_EQ(engine::Strings::lines("a\n\nb\r\n"), (Lines{"a", "", "b"}));
    // \r\n counts as one end: a lone \r and then \r\n make two empty lines.
    EXPECT_EQ(engine::Strings::lines("\r\r\n"), (Lines{"", ""}));
    EXPECT_EQ(engine::Strings::lines(""), Lines{});
}

}  // namespace
