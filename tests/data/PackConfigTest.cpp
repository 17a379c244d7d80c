/*
 * Checks the lookup of single rows in the configuration tables, by identifier or by scene. Tables
 * go in through the fixture's store, and the PackConfig getters fetch rows from them, returning
 * null when the table, the row or the expected dictionary shape is absent.
 */
#include "data/PackConfig.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/TableFixture.h"

namespace {

using PackConfigTest = TableFixture;

TEST_F(PackConfigTest, RowsByIdentifier) {
    loadTables({{"GoodsCfg", R"({"7": {"name": "potion"}, "8": 3})"},
                {"monster_cfg", R"({"1": {"kind": "monster"}, "2": {"kind": "monster"}})"},
                {"npc_cfg", R"({"2": {"kind": "npc"}, "3": {"kind": "npc"}})"},
                {"scenes_cfg", "[1, 2]"}});
    // Numeric and text identifiers reach the same row, as the keys in the JSON are text.
    ASSERT_TRUE(PackConfig::getItemConfig(7));
    EXPECT_EQ((*PackConfig::getItemConfig("7"))["name"], "potion");
    EXPECT_EQ(PackConfig::getItemConfig(8), nullptr) << "not a dictionary row";
    EXPECT_EQ(PackConfig::getItemConfig(9), nullptr);
    EXPECT_EQ(PackConfig::getSceneConfig("0"), nullptr) << "a list table";
    EXPECT_EQ(PackConfig::getGemConfig("1"), nullptr) << "no table";
    // Identifier 2 is in both tables and the monster row wins; 3 is found among the npcs after the
    // monster table misses.
    EXPECT_EQ((*PackConfig::getThingConfig(2))["kind"], "monster");
    EXPECT_EQ((*PackConfig::getThingConfig("3"))["kind"], "npc");
    EXPECT_EQ(PackConfig::getThingConfig(4), nullptr);
}

TEST_F(PackConfigTest, RowOutlivesAPatchOfItsTable) {
    loadTables({{"GoodsCfg", R"({"7": {"name": "potion"}})"}});
    // The held row keeps its data alive after the table is replaced, while a new lookup sees the
    // replacement.
    const PackConfig::Row row = PackConfig::getItemConfig(7);
    store().putTable("GoodsCfg", engine::Json::object());
    EXPECT_EQ((*row)["name"], "potion");
    EXPECT_EQ(PackConfig::getItemConfig(7), nullptr);
}

TEST_F(PackConfigTest, WorldBossRowBySceneTakesTheFirstMatch) {
    loadTables(
        {{"world_boss_act_cfg",
          R"({"a": {"id": 1}, "b": {"room_id": 20, "id": 2}, "c": {"room_id": 20, "id": 3}})"}});
    // Rows b and c both have room 20, and b comes first in table order.
    EXPECT_EQ((*PackConfig::GetWorldBossActCfgBySceneId(20))["id"], 2);
    EXPECT_EQ((*PackConfig::GetWorldBossActCfgBySceneId(0))["id"], 1) << "no room_id is room 0";
    EXPECT_EQ(PackConfig::GetWorldBossActCfgBySceneId(5), nullptr);
    store().putTable("world_boss_act_cfg", engine::Json::parse(R"({"a": {"room_id": "x"}})"));
    // The room_id "x" cannot be read as a number, so the scan throws instead of skipping the row.
    EXPECT_THROW(PackConfig::GetWorldBossActCfgBySceneId(5), std::invalid_argument);
}

}  // namespace
