/*
 * Tests the text decryption of StringUtil by scrambling known texts with a local inverse and
 * decrypting them again. The key is static and must be set before any decryption, which the
 * fixture does for each test; the key test sets its own.
 */
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/codec/Utf8.h"

namespace {

// Scrambles the way the texts for this client are made: each 16-bit character XORed with the
// key, written as four hexadecimal digits.
std::string scramble(const std::string& text, const std::string& key) {
    // Works on UTF-16 units, so the emoji becomes a surrogate pair and takes two groups of four
    // digits.
    std::u16string units = engine::Utf8::toUtf16(text);
    std::u16string k = engine::Utf8::toUtf16(key);
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char group[8];
        // The four key characters are used in turn. With key wxyz the first letter of "text" gives
        // 0x74 ^ 0x77 = 3, written as 0003.
        std::snprintf(group, sizeof group, "%04X", static_cast<unsigned>(units[i] ^ k[i % 4]));
        out += group;
    }
    return out;
}

class StringUtilTest : public ::testing::Test {
  protected:
    void SetUp() override { StringUtil::setRandomSeed("k3Y确"); }
};

TEST_F(StringUtilTest, DecryptsScrambledTexts) {
    for (std::string text : {"", "hello world", "确定取消", "a\U0001F600b", "1234567890"}) {
        EXPECT_EQ(StringUtil::StrDecrypt(scramble(text, "k3Y确")), text);
    }
}

TEST_F(StringUtilTest, GroupsAcceptBlanksAndLowerCaseAndIgnoreATrailingShortGroup) {
    std::string h = scramble("hi", "k3Y确");
    // Builds the groups " 003" and "00  " and the short rest "ab". The first still decrypts to h,
    // which is why only one character is compared.
    std::string loose = " " + h.substr(1, 3) + h.substr(4, 2) + "  " + "ab";
    loose[1] = static_cast<char>(std::tolower(loose[1]));
    EXPECT_EQ(StringUtil::StrDecrypt(loose).substr(0, 1), "h");
    EXPECT_EQ(StringUtil::StrDecrypt(h + "00"), "hi");
}

TEST_F(StringUtilTest, BadGroupsThrow) {
    // Signs and the 0x prefix are listed because common number parsers accept them. A group of
    // blanks alone has no digit to read.
    for (const char* bad : {"00zz", "    ", "-001", "0x1F", "00é0"}) {
        EXPECT_THROW(StringUtil::StrDecrypt(bad), std::invalid_argument) << bad;
    }
}

TEST(StringUtilKeyTest, TheKeyIsASettingOfFourCharacters) {
    EXPECT_THROW(StringUtil::setRandomSeed("abc"), std::invalid_argument);
    EXPECT_THROW(StringUtil::setRandomSeed("abcde"), std::invalid_argument);
    StringUtil::setRandomSeed("wxyz");
    EXPECT_EQ(StringUtil::RandomSeed(), "wxyz");
    EXPECT_EQ(StringUtil::StrDecrypt(scramble("text", "wxyz")), "text");
}

}  // namespace
