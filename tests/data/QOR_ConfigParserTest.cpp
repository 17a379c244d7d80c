/*
 * Checks the indexes that QOR_ConfigParser builds over the raw tables, keyed for instance by scene
 * and prototype or by skill and level. An index is built from the store when its getter is first
 * called and is then kept, so tables must be loaded before that call. Tests cover which rows enter
 * an index, how the different indexes treat duplicates, and which of them try again after finding
 * no table.
 */
#include "data/QOR_ConfigParser.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "data/QOR_SkillConfig.h"
#include "data/TableFixture.h"
#include "support/LogCapture.h"

namespace {

using QOR_ConfigParserTest = TableFixture;

QOR_ConfigParser& parser() {
    return QOR_ConfigParser::getInstance();
}

TEST_F(QOR_ConfigParserTest, MonsterSpawnsKeepTableOrder) {
    loadTables({{"monster_spawn_cfg", R"([
        {"sceneid": 1, "protoid": 7, "px": 1.5, "py": 2, "dir": 3},
        {"sceneid": 1, "protoid": 7, "px": 9, "py": 9, "dir": 0},
        {"sceneid": 1, "protoid": 8, "px": 0, "py": 0, "dir": 0}])"}});
    // Looks up by scene first and prototype second. Rows sharing both are collected in table
    // order, and a miss on either level gives null, not an empty list.
    const auto* list = parser().GetMonsterSpawnList(1, 7);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_FLOAT_EQ((*list)[0].px, 1.5f);
    EXPECT_EQ((*list)[0].dir, 3);
    EXPECT_FLOAT_EQ((*list)[1].px, 9.0f);
    EXPECT_EQ(parser().GetMonsterSpawnList(1, 9), nullptr);
    EXPECT_EQ(parser().GetMonsterSpawnList(2, 7), nullptr);
}

// Identifiers from 100000 up are npcs and lower ones are jump points, so 99999 and 100000 test
// both sides of the split.
TEST_F(QOR_ConfigParserTest, NpcsAndJumpPointsSplitAtTheFirstNpcIdAndKeepTheFirstDuplicate) {
    loadTables({{"npc_spawn_cfg", R"([
        {"protoid": 99999, "sceneid": 10, "px": 1, "targetX": 5.5, "targetY": 6, "name": "gate"},
        {"protoid": 100000, "sceneid": 10, "px": 2},
        {"protoid": 20, "sceneid": 10, "px": 3, "name": "first"},
        {"protoid": 20, "sceneid": 10, "px": 4, "name": "second"},
        {"protoid": 100000, "sceneid": 10, "px": 5}])"}});
    // Capturing has to start before the first getter, because the duplicates are logged while the
    // indexes are built.
    LogCapture log;
    const auto& exits = parser().GetExitSpwanDic();
    const auto& npcs = parser().GetNpcSpwanDic();
    // A jump point's protoid doubles as its target scene, while sceneid is the scene it stands in.
    EXPECT_EQ(exits.at(10).at(99999).targetSceneid, 99999);
    EXPECT_EQ(exits.at(10).at(99999).mySceneid, 10);
    EXPECT_FLOAT_EQ(exits.at(10).at(99999).targetX, 5.5f);
    // Later rows with the same scene and identifier are logged and dropped, so "first" stays.
    EXPECT_EQ(exits.at(10).at(20).name, "first");
    EXPECT_FLOAT_EQ(npcs.at(10).at(100000).px, 2.0f);
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(log.errors[0], "存在相同跳转点:protoid:20 sceneid:10");
    EXPECT_EQ(log.errors[1], "存在相同的npc_spwan_cfg配置 sceneid:10 protoid100000");
}

TEST_F(QOR_ConfigParserTest, IndexBuiltBeforeItsTableStaysEmpty) {
    // This call builds the index with no table present and keeps the empty result, so loading the
    // table afterwards changes nothing. reset() discards the parser, and the next call builds a
    // new index.
    EXPECT_TRUE(parser().GetPointDic().empty());
    loadTables({{"point_cfg", R"([{"id": 1, "group": "g", "sceneid": 3}])"}});
    EXPECT_TRUE(parser().GetPointDic().empty());
    QOR_ConfigParser::reset();
    const auto& points = parser().GetPointDic();
    ASSERT_EQ(points.at("g").at(3).size(), 1u);
    EXPECT_EQ(points.at("g").at(3)[0].id, 1);
}

TEST_F(QOR_ConfigParserTest, CollectableMonstersOnly) {
    loadTables({{"monster_cfg", R"({"1": {"id": 1, "monster_type": 5, "name": "herb", "jid": 9},
                                    "2": {"id": 2, "monster_type": 2}})"}});
    // The index is keyed by monster type and then by id. The row of type 2 is left out entirely,
    // so it is not found under its own type either.
    ASSERT_TRUE(parser().GetMonsterVo(5, 1));
    EXPECT_EQ(parser().GetMonsterVo(5, 1)->name, "herb");
    EXPECT_EQ(parser().GetMonsterVo(5, 2), nullptr);
    EXPECT_EQ(parser().GetMonsterVo(2, 2), nullptr);
}

TEST_F(QOR_ConfigParserTest, DuplicateCollectablesAndEmojiRaiseAfterIndexingTheFirst) {
    loadTables(
        {{"monster_cfg",
          R"({"a": {"id": 1, "monster_type": 5}, "b": {"id": 1, "monster_type": 5}})"},
         {"emoj",
          R"({"a": {"Id": 1, "Def": "smile", "Count": 4}, "b": {"Id": 2, "Def": "smile"}})"}});
    // The first build throws at the repeated id but keeps the row indexed before it. Later calls
    // use that partial index and do not throw.
    EXPECT_THROW(parser().GetMonsterDic(), std::invalid_argument);
    EXPECT_TRUE(parser().GetMonsterVo(5, 1));
    EXPECT_THROW(parser().GetEmojParse(), std::invalid_argument);
    // The emoji index behaves the same: the repeated "smile" throws once, and the first row with
    // Count 4 remains.
    EXPECT_EQ(parser().GetEmojParse()->at("smile").Count, 4);
}

TEST_F(QOR_ConfigParserTest, SkillLevelsKeepTheFirstRowSilently) {
    loadTables({{"skill_level_cfg", R"({"a": {"skillId": 3, "level": 1, "cost": 10},
                                        "b": {"skillId": 3, "level": 1, "cost": 20},
                                        "c": {"skillId": 3, "level": 2, "cost": 30}})"}});
    // Shows that duplicates are silent here, unlike those of npcs and jump points: cost 10 is kept
    // over 20 and nothing is logged.
    LogCapture log;
    const auto& index = parser().GetSkillLvDic();
    EXPECT_EQ((*index.at(3).at(1))["cost"], 10);
    EXPECT_EQ((*index.at(3).at(2))["cost"], 30);
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(QOR_ConfigParserTest, EmojiAndSkillTableRetryWhileTheirTableIsMissing) {
    // Both getters return null while their table is missing and do not remember it, unlike the
    // point index, so the calls after loadTables succeed.
    EXPECT_EQ(parser().GetEmojParse(), nullptr);
    EXPECT_EQ(QOR_SkillConfig::getConfig(), nullptr);
    loadTables({{"emoj", R"({"a": {"Id": 1, "Type": 2, "Count": 3, "Time": 4, "Def": "wink"}})"},
                {"skill_cfg", R"({"100": {"name": "slash"}})"}});
    const auto* emoj = parser().GetEmojParse();
    ASSERT_TRUE(emoj);
    // The index is keyed by the Def text, not by Id.
    const QOR_EmojVo& wink = emoj->at("wink");
    EXPECT_EQ(wink.Id, 1);
    EXPECT_EQ(wink.Type, 2);
    EXPECT_EQ(wink.Time, 4);
    ASSERT_TRUE(QOR_SkillConfig::getConfig());
    EXPECT_EQ((*QOR_SkillConfig::getConfig())["100"]["name"], "slash");
}

}  // namespace
