/*
 * Checks ToolUtil's quality colours and its clock string with tables of inputs that include values
 * on both sides of the known range.
 */
#include "core/ToolUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(ToolUtilTest, NameColoursByQuality) {
    const std::pair<int, const char*> cases[] = {{0, "<color=#ffffff>"},
                                                 {4, "<color=#e27321>"},
                                                 {5, "<color=#bf2f20>"},
                                                 {6, "<color=white>"},
                                                 {-1, "<color=white>"}};
    for (auto [id, tag] : cases) EXPECT_EQ(ToolUtil::getNameTxtColor(id), tag) << id;
}

// The range differs from the name tags: 6 has an entry of its own here, opaque black, and the
// white fallback is seen at 7 and -1.
TEST(ToolUtilTest, DropLabelColoursByQuality) {
    EXPECT_EQ(ToolUtil::getPropsColor(4), (engine::Color32{193, 132, 26, 255}));
    EXPECT_EQ(ToolUtil::getPropsColor(6), (engine::Color32{0, 0, 0, 255}));
    EXPECT_EQ(ToolUtil::getPropsColor(7), (engine::Color32{255, 255, 255, 255}));
    EXPECT_EQ(ToolUtil::getPropsColor(-1), (engine::Color32{255, 255, 255, 255}));
}

// Hours are not wrapped into days and may take three digits: 360000 s gives 100:00:00.
TEST(ToolUtilTest, SecondStrings) {
    const std::pair<int, const char*> cases[] = {
        {3725, "01:02:05"}, {59, "00:00:59"}, {0, "00:00:00"}, {100 * 3600, "100:00:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(ToolUtil::GetSecondString(seconds), text);
}

}  // namespace
