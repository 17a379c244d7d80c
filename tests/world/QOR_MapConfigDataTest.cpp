/*
 * Checks the per-scene records that QOR_MapConfigData builds from the JSON tables. A test loads
 * its tables first, then asks getMapConfig for a scene and reads fields from the record it gets
 * back. Records and the values already read from them are kept, so a table must be in place before
 * the first read, and a scene id can be used with new data only after a reset. LogCapture counts
 * the errors that malformed values cause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PointMatchers.h"
#include "TravelFixture.h"
#include "data/QOR_ConfigManager.h"
#include "support/LogCapture.h"
#include "world/QOR_MapConfigData.h"

namespace {

using Record = QOR_MapConfigData;

class QOR_MapConfigDataTest : public TravelFixture {};

TEST_F(QOR_MapConfigDataTest, RecordIsMadeOnceAndEveryFieldReadOnce) {
    loadTables({{"scenes_cfg", R"({"1001": {"copy_type": 2, "music": "m1"}})"}});
    Record& record = Record::getMapConfig(1001);
    EXPECT_EQ(&Record::getMapConfig(1001), &record);
    EXPECT_EQ(record.copy_type(), 2);
    // hideflag and name are absent from the row. Reading them here fixes 0 and nullopt as their
    // values before the table is replaced.
    EXPECT_EQ(record.hideflag(), 0);
    EXPECT_EQ(record.music(), "m1");
    EXPECT_EQ(record.name(), std::nullopt);

    // A new table is not seen: present and absent fields keep their first reads.
    QOR_ConfigManager::getInstance().putTable(
        "scenes_cfg", engine::Json::parse(R"({"1001": {"copy_type": 5, "hideflag": 1,
            "music": "m2", "name": "town"}})"));
    EXPECT_EQ(record.copy_type(), 2);
    EXPECT_EQ(record.hideflag(), 0);
    EXPECT_EQ(record.music(), "m1");
    EXPECT_EQ(record.name(), std::nullopt);
    // The new table reaches scenes asked for first now.
    EXPECT_EQ(Record::getMapConfig(1002).copy_type(), 0);
}

TEST_F(QOR_MapConfigDataTest, JumpPointsComeFromTheMapOfTheScene) {
    // src_id selects the jumppoint_cfg entry whose jump value the record takes over. 1004 gives it
    // as the string "2000" and still reaches the same entry as 1003. 1006 finds an entry without a
    // jump value and has none of its own, so it ends with null. 9999 has a jumppoint_cfg entry but
    // no scenes_cfg row, and the entry alone is not enough.
    loadTables({{"scenes_cfg", R"({
                    "1001": {"src_id": 0, "jump": {"own": {}}},
                    "1002": {},
                    "1003": {"src_id": 2000, "jump": {"own": {}}},
                    "1004": {"src_id": "2000"},
                    "1005": {"src_id": 2001, "jump": {"own": {}}},
                    "1006": {"src_id": 2002}})"},
                {"jumppoint_cfg", R"({
                    "1001": {"jump": {"a": {"posX": 1}}},
                    "2000": {"jump": {"b": {"posX": 2}}},
                    "2001": 7,
                    "2002": {"other": 1},
                    "9999": {"jump": {"c": {}}}})"}});
    struct Case {
        int scene, srcId;
        const char* jumpKey;  // null: no jump value
    } cases[] = {
        {1001, 1001, "a"},                             // src_id 0 falls back to the scene
        {1002, 1002, nullptr}, {1003, 2000, "b"},      // replaces the row's own
        {1004, 2000, "b"},     {1005, 2001, "own"},    // an entry that is no object is ignored
        {1006, 2002, nullptr}, {9999, 9999, nullptr},  // no row: nothing is merged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Record& record = Record::getMapConfig(c.scene);
        EXPECT_EQ(record.src_id(), c.srcId);
        const engine::Json* jump = record.jump();
        if (!c.jumpKey) {
            EXPECT_EQ(jump, nullptr);
            continue;
        }
        ASSERT_NE(jump, nullptr);
        EXPECT_TRUE(jump->contains(c.jumpKey));
    }
    // Scenes of one map share the one value.
    EXPECT_EQ(Record::getMapConfig(1003).jump(), Record::getMapConfig(1004).jump());
}

TEST_F(QOR_MapConfigDataTest, RawAndListFieldsKeepTheirKinds) {
    loadTables({{"scenes_cfg", R"({
                    "1": {"scence_sound": ["s1", "s2"], "pkState": [0, 1], "exits": 3,
                          "skybg": "a,b", "movebg": {"x": 1}},
                    "2": {"scence_sound": {"s1": 1}, "pkState": "0"}})"}});
    // exits, skybg and movebg come back as whatever JSON they hold, here a number, a string and an
    // object. scence_sound and pkState must be arrays: in scene 2 an object and a string read as
    // null, just like the absent exits.
    Record& lists = Record::getMapConfig(1);
    ASSERT_NE(lists.scence_sound(), nullptr);
    EXPECT_EQ(lists.scence_sound()->size(), 2u);
    ASSERT_NE(lists.pkState(), nullptr);
    EXPECT_EQ(*lists.exits(), 3);
    EXPECT_EQ(*lists.skybg(), "a,b");
    EXPECT_TRUE(lists.movebg()->is_object());

    Record& other = Record::getMapConfig(2);
    EXPECT_EQ(other.scence_sound(), nullptr);
    EXPECT_EQ(other.pkState(), nullptr);
    EXPECT_EQ(other.exits(), nullptr);
}

TEST_F(QOR_MapConfigDataTest, AiPathNeedsAtLeastTwoNodes) {
    // Parts between semicolons are read as unsigned numbers, and a bad one is logged and left out.
    // The minimum of two counts the parts before that: "1;-2" has two and keeps {1}, while "1001"
    // has one and gives an empty path without an error. The trailing semicolon in "1;2;" makes a
    // third, empty part, which is logged.
    struct Case {
        const char* row;
        std::vector<std::uint32_t> path;
        bool logged;
    } cases[] = {
        {R"({"ai_path": "1001;1002;1003"})", {1001, 1002, 1003}, false},
        {R"({"ai_path": "1001"})", {}, false},
        {R"({})", {}, false},
        {R"({"ai_path": "1001;x;1003"})", {1001, 1003}, true},
        {R"({"ai_path": "1;2;"})", {1, 2}, true},
        {R"({"ai_path": "1;-2"})", {1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Every case uses scene 5, whose record would otherwise keep the path of the case before.
        resetAll();
        loadTables({{"scenes_cfg", std::string(R"({"5": )") + c.row + "}"}});
        LogCapture log;
        Record& record = Record::getMapConfig(5);
        EXPECT_EQ(record.ai_path(), c.path);
        // The list is parsed once and kept. The repeated reads must not log again either, as the
        // next check allows one error at most.
        EXPECT_EQ(&record.ai_path(), &record.ai_path());
        EXPECT_EQ(log.errors.size(), c.logged ? 1u : 0u);
    }
}

TEST_F(QOR_MapConfigDataTest, NonDecimalFieldIsLoggedAndReadsZero) {
    loadTables({{"scenes_cfg", R"({"5": {"copy_type": "two", "src_id": "1.5",
                                          "safe_area": [[1, 2], {"center_x": "x", "r": 3}]}})"}});
    LogCapture log;
    Record& record = Record::getMapConfig(5);
    // "1.5" reads as zero, and a zero src_id falls back to the scene's own number.
    EXPECT_EQ(record.src_id(), 5);
    EXPECT_EQ(record.copy_type(), 0);
    // The second read must not add an error to the count below.
    EXPECT_EQ(record.copy_type(), 0);
    // Circle 2 keeps its radius and sits at (0, 0).
    EXPECT_TRUE(record.isSafeArea(1, 1));
    // The entry [1, 2] is no object and accounts for three errors. That leaves one for the second
    // circle, so its absent center_y reads as 0 silently.
    ASSERT_EQ(log.errors.size(), 6u);  // src_id, copy_type, the three of the list, center_x
    // src_id is read first and takes place 0, which puts copy_type at 1.
    EXPECT_NE(log.errors[1].find("scenes_cfg row 5, copy_type"), std::string::npos);
}

TEST_F(QOR_MapConfigDataTest, SafeAreasAreStrictCircles) {
    loadTables({{"scenes_cfg", R"({
                    "1": {"safe_area": [{"center_x": 100, "center_y": 200, "r": 10},
                                        {"center_x": -3000, "center_y": 0, "r": 2}]},
                    "2": {"safe_area": {"center_x": 0, "center_y": 0, "r": 10}},
                    "3": {}})"}});
    // A point is inside when its squared distance is below the squared radius: (105, 200) gives 25
    // < 100, while (110, 200) gives 100 and is out. For (50100, 200) the square is 2500000000,
    // which in 32 bits would wrap to a negative number and pass as inside.
    struct Case {
        int scene, x, y;
        bool inside;
    } cases[] = {
        {1, 105, 200, true},
        {1, 110, 200, false},
        {1, 100, 190, false},
        {1, 100, 200, true},
        {1, -3001, 1, true},
        {1, -3002, 0, false},
        {1, 50100, 200, false},  // far points do not
                                 // wrap round into a
                                 // circle
        {2, 0, 0, false},        // not a list
        {3, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scene) + ": " + std::to_string(c.x) + ", " +
                     std::to_string(c.y));
        EXPECT_EQ(Record::getMapConfig(c.scene).isSafeArea(c.x, c.y), c.inside);
    }
}

TEST_F(QOR_MapConfigDataTest, BirthPointIsChosenOncePerSceneAndMonster) {
    // Scene 8 has a spawn for the same monster, at (9, 9), which must not be offered in scene 7.
    loadTables({{"monster_spawn_cfg", R"([
                    {"protoid": 300, "sceneid": 7, "px": 1, "py": 1},
                    {"protoid": 300, "sceneid": 7, "px": 2, "py": 2},
                    {"protoid": 300, "sceneid": 7, "px": 3, "py": 3},
                    {"protoid": 300, "sceneid": 8, "px": 9, "py": 9}])"}});
    Record& record = Record::getMapConfig(7);
    const engine::Vector2 first = record.findMonsterBornPoint("300");
    const std::vector<engine::Vector2> spawns{{1, 1}, {2, 2}, {3, 3}};
    EXPECT_NE(std::find(spawns.begin(), spawns.end(), first), spawns.end()) << first.toString();
    // If each call drew afresh from the three spawns, twenty matches in a row would be next to
    // impossible.
    for (int i = 0; i < 20; ++i) EXPECT_THAT(record.findMonsterBornPoint("300"), IsPoint(first));

    // (-1, -1) stands for no spawn point.
    EXPECT_THAT(record.findMonsterBornPoint("301"), IsPoint(engine::Vector2{-1, -1}));
    // Capturing starts here, so the single error belongs to the id that is not a number.
    LogCapture log;
    EXPECT_THAT(record.findMonsterBornPoint("3x"), IsPoint(engine::Vector2{-1, -1}));
    EXPECT_EQ(log.errors.size(), 1u);
}

}  // namespace
