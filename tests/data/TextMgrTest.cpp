/*
 * Checks the built-in table of numbered texts and the dictionary that maps a source text to its
 * translation. A language file alternates source and translation lines; load turns such a text
 * into bytes and rebuilds the dictionary from it. Lookups by id take the built-in text and pass it
 * through the same dictionary, so a loaded file changes them too. Both tables are static and are
 * reset around each test.
 */
#include "data/TextMgr.h"

#include <gtest/gtest.h>

#include <iterator>

#include "data/QOR_Language.h"
#include "data/TextsFixture.h"
#include "support/LogCapture.h"

namespace {

class TextMgrTest : public ::testing::Test {
  protected:
    void SetUp() override { resetTexts(); }
    void TearDown() override { resetTexts(); }
    static void load(const std::string& text) { TextMgr::reloadUITranslation(languageFile(text)); }
};

TEST_F(TextMgrTest, BuiltInTextsAreFoundByIdAndOthersComeBackAsGiven) {
    EXPECT_EQ(QOR_Language::content.size(), 70u);
    EXPECT_EQ(QOR_Language::msgArr.size(), 8u);
    EXPECT_EQ(QOR_Language::getValue(10008), "确定");
    EXPECT_EQ(QOR_Language::getValue(10009), "主人，不要再点啦!\n这个服务器满人了");
    EXPECT_EQ(QOR_Language::getValue(107486),
              "维护,即将,新服,[00ff00]流畅[-],推荐,[ff0000]火爆[-],正常");
    // An unknown id comes back as its own digits, whether it was given as text or as a number.
    EXPECT_EQ(QOR_Language::getValue("99999"), "99999");
    EXPECT_EQ(QOR_Language::getValue(99999), "99999");
    EXPECT_EQ(QOR_Language::msgArr[7], "温馨提示：跨服副本每天可以挑战20次，奖励那是相当丰富呀");
    // After the load, id 10008 still leads to "确定", which the dictionary then turns into "OK".
    load("确定\nOK\n");
    EXPECT_EQ(QOR_Language::getValue(10008), "OK");
}

TEST_F(TextMgrTest, TheTableHoldsItsIdsInOrderEachWithOneEquals) {
    const int ids[] = {10001,  10002,  10003,  10004,  10005,  10006,  10007,  10008,  10009,
                       10010,  10011,  10012,  10013,  10014,  10015,  10016,  10017,  10018,
                       10019,  10020,  10021,  10022,  10023,  10024,  10025,  10026,  100686,
                       100687, 105007, 105008, 105009, 105010, 105011, 105012, 105013, 105014,
                       105016, 105017, 105018, 105024, 105025, 105026, 105027, 105028, 107415,
                       107469, 107471, 107472, 107473, 107474, 107475, 107476, 107477, 107478,
                       107479, 107482, 107483, 107484, 107485, 107486, 107487, 107488, 107489,
                       107490, 107491, 107493, 107495, 107496, 107497, 107498};
    // This check must stop the test on a mismatch, because the loop below uses the same index for
    // both lists.
    ASSERT_EQ(std::size(ids), QOR_Language::content.size());
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        std::string_view entry = QOR_Language::content[i];
        const std::string id = std::to_string(ids[i]) + "=";
        EXPECT_TRUE(entry.starts_with(id)) << i << " " << entry;
        // The search starts behind the prefix, for example after "10001=", so it finds a second
        // equals sign in the text itself.
        EXPECT_EQ(entry.find('=', id.size()), std::string_view::npos) << entry;
    }
    EXPECT_EQ(QOR_Language::getValue(10026), "服务器将于 {0} 正式开启");
}

TEST_F(TextMgrTest, LookupsTrimRemoveCarriageReturnsAndHonourUntranslatedEntries) {
    EXPECT_EQ(TextMgr::getUITranslation("  确定\r "), "确定");
    // Carriage returns vanish inside a text as well as at its ends, while the line feed stays.
    EXPECT_EQ(TextMgr::getUITranslation("a\r\nb"), "a\nb");
    EXPECT_EQ(TextMgr::getUITranslation("\u3000确定\u00A0\u2028"), "确定");
    // A translation starting with # marks its entry as untranslated, so the lookup gives the
    // source, not "OK" or "#OK".
    load("确定\n#OK\n取消\nCancel");
    EXPECT_EQ(TextMgr::getUITranslation("确定"), "确定");
    EXPECT_EQ(TextMgr::getUITranslation(" 取消\r"), "Cancel");
}

TEST_F(TextMgrTest, LanguageFileLinesPairUp) {
    struct Case {
        const char* name;
        std::string file;
        std::string source;
        std::string expected;
    };
    // Two leading blank lines form a pair of their own, which keeps "确定" on a source line. CR LF
    // must count as one ending, or the later pairs would shift. A written backslash and n become a
    // real line break on both sides of a pair.
    const Case cases[] = {
        {"later pair wins", "确定\nA\n确定\nB\n", "确定", "B"},
        {"escaped line break", "确定\nA\\nB\n", "确定", "A\nB"},
        {"escape in the source", "第一\\n第二\nX\n", "第一\n第二", "X"},
        {"CR LF and CR endings", "确定\r\n OK \r取消\r\nNo", "取消", "No"},
        {"blank lines count", "\n\n确定\nOK", "确定", "OK"},
        {"blank translation", "确定\n\n取消\nNo", "确定", ""},
        {"wide spaces around both lines", "\u3000确定\u00A0\n\u2003OK\u3000\n", "\u00A0确定\u3000 ",
         "OK"},
        {"a wide space inside stays", "确\u3000定\nA\n", "确\u3000定", "A"},
    };
    for (const auto& c : cases) {
        load(c.file);
        EXPECT_EQ(TextMgr::getUITranslation(c.source), c.expected) << c.name;
    }
}

TEST_F(TextMgrTest, AnUnpairedLastLineIsIgnoredWithAWarning) {
    LogCapture log;
    load("确定\nOK\n取消");
    // The third line has no partner, so one pair is stored and "取消" comes back unchanged.
    EXPECT_EQ(TextMgr::m_uiDic.size(), 1u);
    EXPECT_EQ(TextMgr::getUITranslation("取消"), "取消");
    ASSERT_EQ(log.types.size(), 1u);
    EXPECT_EQ(log.types[0], engine::LogType::Warning);
}

TEST_F(TextMgrTest, ARebuildReplacesTheWholeDictionary) {
    load("确定\nOK\n取消\nCancel");
    // The second file does not mention "取消", so its earlier translation must be gone, not merged
    // in.
    load("确定\nD'accord");
    EXPECT_EQ(TextMgr::getUITranslation("取消"), "取消");
    EXPECT_EQ(TextMgr::getUITranslation("确定"), "D'accord");
}

TEST_F(TextMgrTest, LanguageCodesAreKnownCodesOrTwoOrThreeLowercaseLetters) {
    for (const char* good : {"cn", "ko", "hk", "en", "vn", "ru", "de", "fil"})
        EXPECT_TRUE(TextMgr::isLanguageCode(good)) << good;
    // Besides wrong lengths and capitals, these hold dots, slashes, digits and a space, none of
    // which may occur in a code.
    for (const char* bad :
         {"", "e", "../x", "en/../..", "EN", "engl", "e1", "/en", "en\\x", "..", "a b"})
        EXPECT_FALSE(TextMgr::isLanguageCode(bad)) << bad;
    // The explicit length keeps the zero byte inside the string. Without it the text would end at
    // "en" and pass as a good code.
    EXPECT_FALSE(TextMgr::isLanguageCode(std::string("en\0x", 4)));
}

}  // namespace
