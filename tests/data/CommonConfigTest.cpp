/*
 * Checks the getters over the common_cfg table: how they scale raw values, what they return for
 * absent or misshapen rows, and what they remember between calls. The tests load one shared JSON
 * text through the fixture and then call static getters, so results depend on whether a value was
 * read before or after the load.
 */
#include "data/CommonConfig.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/TableFixture.h"

namespace {

using CommonConfigTest = TableFixture;

// Several rows are misshapen on purpose: "oops" is no number, 300 exceeds a colour byte, one
// colour has two elements, and one arr holds text.
const char* kCommon = R"({
    "base_speed": {"value": 300},
    "fly_word_dis": {"value": 250},
    "flash_time": {"value": 150},
    "ResidueShadow_interval": {"value": 40},
    "skill_common_cd": {"value": "oops"},
    "title": {"strValue": "hello"},
    "bare": {"value": 1},
    "PLAYER_HURT_COLOR": {"arr": [255, 10, 0, 200, 99]},
    "PET_HURT_COLOR": {"arr": [255, 300, 0, 1]},
    "FAQIT_COLOR": {"arr": [1, 2]},
    "ResidueShadow_color": {"arr": [255, 128, 0, 255]},
    "craft_att_pos": {"arr": [1, 2, 3]},
    "rama_skills1": {"arr": "not a list"},
    "sound_3": {"value": 42}
})";

TEST_F(CommonConfigTest, ValuesInTheirUnits) {
    loadTables({{"common_cfg", kCommon}});
    EXPECT_EQ(CommonConfig::getBaseSpeed(), 300);
    // Distances are divided by 100 and times by 1000, so 250 gives 2.5 and 40 gives 0.04.
    EXPECT_FLOAT_EQ(CommonConfig::getFlyWordDis(), 2.5f);
    EXPECT_FLOAT_EQ(CommonConfig::getResidueShadowTime(), 0.04f);
    EXPECT_FLOAT_EQ(CommonConfig::getFlashTime(), 0.15f);
    EXPECT_EQ(CommonConfig::getInt("bare"), 1);
    EXPECT_EQ(CommonConfig::getString("title"), "hello");
    EXPECT_EQ(CommonConfig::getString("bare"), std::nullopt);
    // kCommon has no row for this getter or for the heartbeat interval; their fallbacks are 0 and
    // 15.
    EXPECT_EQ(CommonConfig::getMaxVip(), 0);
    // The argument completes the key: 3 selects the row sound_3.
    EXPECT_EQ(CommonConfig::getSountLength(3), 42);
    EXPECT_EQ(CommonConfig::getHeartBeatInterval(), 15);
    ASSERT_TRUE(CommonConfig::getCraftAttPos());
    EXPECT_EQ(CommonConfig::getCraftAttPos()->size(), 3u);
    EXPECT_EQ(CommonConfig::getRamaSkillList1(), nullptr);
    // The row exists but has no arr, and that gives nullptr just as text in arr does.
    EXPECT_EQ(CommonConfig::getArray("base_speed"), nullptr);
    EXPECT_EQ(CommonConfig::getArray("craft_att_pos")->size(), 3u);
}

TEST_F(CommonConfigTest, Colours) {
    loadTables({{"common_cfg", kCommon}});
    // The first four elements form the colour; the fifth, 99, is ignored.
    EXPECT_EQ(CommonConfig::getMyHurtColor(), (engine::Color32{255, 10, 0, 200}));
    EXPECT_EQ(CommonConfig::getFaQiHurtColor(), engine::Color32{}) << "fewer than four";
    const auto rs = CommonConfig::getResidueShadowColor();
    EXPECT_FLOAT_EQ(rs[0], 1.0f);
    EXPECT_FLOAT_EQ(rs[1], 128.0f / 255);
    EXPECT_FLOAT_EQ(rs[2], 0.0f);
    // An element out of range fails once; the colour stays zero afterwards.
    EXPECT_THROW(CommonConfig::getPetHurtColor(), std::invalid_argument);
    EXPECT_EQ(CommonConfig::getPetHurtColor(), engine::Color32{});
}

TEST_F(CommonConfigTest, CachesOutliveTableChangesButNotErrors) {
    // This early read caches the fallback, so the same getter still returns 0 after the table with
    // 300 has been loaded.
    EXPECT_EQ(CommonConfig::getBaseSpeed(), 0) << "read before the store is ready";
    EXPECT_EQ(CommonConfig::getString("title"), std::nullopt);
    loadTables({{"common_cfg", kCommon}});
    EXPECT_EQ(CommonConfig::getBaseSpeed(), 0);
    EXPECT_EQ(CommonConfig::getString("title"), std::nullopt);
    EXPECT_THROW(CommonConfig::getSkillCommonCdTime(), std::invalid_argument);
    EXPECT_THROW(CommonConfig::getValue("skill_common_cd.value"), std::invalid_argument);
    // The getter threw on "oops" and kept no result, so the replacement row is read: 500 / 1000 =
    // 0.5.
    store().putTable("common_cfg", engine::Json::parse(R"({"skill_common_cd": {"value": 500}})"));
    EXPECT_FLOAT_EQ(CommonConfig::getSkillCommonCdTime(), 0.5f) << "nothing cached on error";
}

}  // namespace
