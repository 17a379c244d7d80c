/*
 * Covers lookup by dotted path in a JSON tree and the conversion of what is found to text and
 * numbers. A path is split at dots and walked through dictionaries and lists; the value is then
 * turned into text, and the numeric getters parse that text. Missing values give null, nullopt or
 * 0, whereas a value that is present but unsuitable throws.
 */
#include "data/JsonUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/ConfigJsonReader.h"

namespace {

// Shared by the tests, which only read it. The empty key holding another empty key serves the path
// cases made of empty steps.
const engine::Json table = ConfigJsonReader::parse(R"({
    "1001": {"name": "sword", "lv": 12, "lvText": " -7 ", "rate": 12.0, "half": 2.5,
             "size": [4, 5, 6], "on": true, "off": false, "none": null,
             "tiny": 0.00001, "huge": 1000000000000000.0, "pi": 3.14159265358979323,
             "tenth": 0.1, "big": 9000000000, "word": "abc"},
    "": {"": "empty key"}
})");

TEST(JsonUtilTest, PathsWalkDictionariesAndLists) {
    EXPECT_EQ(JsonUtil::getString(&table, "1001.name"), "sword");
    EXPECT_EQ(*JsonUtil::getJsonObject(&table, "1001.size.1"), 5);
    EXPECT_EQ(JsonUtil::getJsonObject(&table, "1001.size.3"), nullptr);
    // An index that parses but lies outside the list gives null; a step into a list that is no
    // integer, such as x below, throws.
    EXPECT_EQ(JsonUtil::getJsonObject(&table, "1001.size.-1"), nullptr);
    EXPECT_EQ(JsonUtil::getJsonObject(&table, "1001.name.x"), nullptr);
    // A JSON null is reported like a missing value.
    EXPECT_EQ(JsonUtil::getJsonObject(&table, "1001.none"), nullptr);
    EXPECT_EQ(JsonUtil::getJsonObject(&table, "1001.missing"), nullptr);
    EXPECT_EQ(JsonUtil::getJsonObject(&table, "1001..name"), nullptr) << "an empty step counts";
    // A single dot separates two empty steps, so this reads the "" entry inside the "" entry.
    EXPECT_EQ(JsonUtil::getString(&table, "."), "empty key");
    EXPECT_EQ(JsonUtil::getJsonObject(&table, "")->size(), 1u) << "the empty path is one step";
    EXPECT_EQ(JsonUtil::getJsonObject(nullptr, "1001"), nullptr);
    EXPECT_THROW(JsonUtil::getJsonObject(&table, "1001.size.x"), std::invalid_argument);

    // The root is text, not a container, so no step can be taken and the getters return their
    // fallbacks.
    const engine::Json text = "1001.name";
    EXPECT_EQ(JsonUtil::getString(&text, "1001.name"), std::nullopt);
    EXPECT_EQ(JsonUtil::getInt(&text, "1001.lv"), 0);
}

TEST(JsonUtilTest, TextForms) {
    // Booleans are capitalised and doubles keep 15 significant digits. Scientific form starts at
    // 1E+15 on the large side and is in use at 1E-05 on the small side; the two values after the
    // loop sit just inside the plain range.
    const std::pair<const char*, const char*> cases[] = {
        {"1001.on", "True"},        {"1001.off", "False"},
        {"1001.lv", "12"},          {"1001.rate", "12"},
        {"1001.half", "2.5"},       {"1001.tiny", "1E-05"},
        {"1001.huge", "1E+15"},     {"1001.pi", "3.14159265358979"},
        {"1001.big", "9000000000"}, {"1001.word", "abc"},
    };
    for (const auto& [path, text] : cases)
        EXPECT_EQ(JsonUtil::getString(&table, path), text) << path;
    const engine::Json justBelow = 999999999999999.0;
    EXPECT_EQ(JsonUtil::textOf(justBelow), "999999999999999");
    const engine::Json small = 0.0001;
    EXPECT_EQ(JsonUtil::textOf(small), "0.0001");
}

TEST(JsonUtilTest, NumbersGoThroughTheTextForm) {
    EXPECT_EQ(JsonUtil::getInt(&table, "1001.lv"), 12);
    EXPECT_EQ(JsonUtil::getInt(&table, "1001.rate"), 12) << "12.0 reads as \"12\"";
    // Spaces around a number are skipped, but a space inside one, as in "1 2" below, is an error.
    EXPECT_EQ(JsonUtil::getInt(&table, "1001.lvText"), -7);
    EXPECT_EQ(JsonUtil::getInt(&table, "1001.missing"), 0);
    EXPECT_EQ(JsonUtil::getInt64(&table, "1001.big"), 9000000000);
    EXPECT_FLOAT_EQ(JsonUtil::getFloat(&table, "1001.half"), 2.5f);
    EXPECT_FLOAT_EQ(JsonUtil::getFloat(&table, "1001.lv"), 12.0f);
    // Exact comparison on purpose: the result must be the float nearest to 0.1, not merely close
    // to it.
    EXPECT_EQ(JsonUtil::getFloat(&table, "1001.tenth"), 0.1f);
    EXPECT_FLOAT_EQ(JsonUtil::getFloat(&table, "1001.tiny"), 1e-5f);

    // These fail for different reasons: "2.5" has a fraction, "True" and the names are no numbers,
    // and 9000000000 exceeds 32 bits although getInt64 reads it.
    for (const char* path : {"1001.half", "1001.on", "1001.word", "1001.big", "1001.name"}) {
        EXPECT_THROW(JsonUtil::getInt(&table, path), std::invalid_argument) << path;
    }
    EXPECT_THROW(JsonUtil::getFloat(&table, "1001.word"), std::invalid_argument);
    for (const char* text : {"", "+", "1 2", "0x10", "++1", "1.", "2147483648"}) {
        EXPECT_THROW(JsonUtil::parseInt(text), std::invalid_argument) << text;
    }
    EXPECT_EQ(JsonUtil::parseInt("+5"), 5);
    // The smallest int has no positive counterpart, so its magnitude cannot be parsed as an int
    // first and negated afterwards.
    EXPECT_EQ(JsonUtil::parseInt("-2147483648"), INT32_MIN);
}

}  // namespace
