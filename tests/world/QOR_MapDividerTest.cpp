/*
 * Tests how jump points read from a table are tied to the areas of a map and chained into a route
 * from one area to another. The tests go through divide(), which loads the tables and a two-row
 * map, makes sure there is a hero and runs updateMapDivider(), so the divider it returns already
 * knows the given jumps. Divider, hero and tables are shared state, which is why the table-driven
 * test calls resetAll() before each case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TravelFixture.h"
#include "data/QOR_ConfigManager.h"
#include "support/LogCapture.h"
#include "world/QOR_MapDivider.h"

namespace {

class QOR_MapDividerTest : public TravelFixture {
  protected:
    // Cells of one unit: areas 1 and 2 on row 0, then a blocked cell; 1, 2, 3 on row 1.
    static QOR_MapDivider& divide(const std::string& jumps) {
        // Both tables are keyed by scene id. The jumps go under "1", the scene in which the hero
        // below is made.
        loadTables({{"scenes_cfg", R"({"1": {}})"},
                    {"jumppoint_cfg", R"({"1": {"jump": )" + jumps + "}}"}});
        loadMap({"12#", "123"}, 100);
        // A hero that is already there is kept, so a test can make one before it starts to capture
        // logs.
        if (!RolePlayer::hero()) makeHero(1);
        QOR_MapDivider& divider = QOR_MapDivider::instance();
        divider.updateMapDivider();
        return divider;
    }

    // A jump from the centre of one cell to the centre of another.
    static std::string jump(int fromColumn, int fromRow, int toColumn, int toRow) {
        // Adds half a cell: column 2 becomes "2.5".
        auto at = [](int cell) { return std::to_string(cell) + ".5"; };
        return R"({"posX": )" + at(fromColumn) + R"(, "posY": )" + at(fromRow) +
               R"(, "targetX": )" + at(toColumn) + R"(, "targetY": )" + at(toRow) + "}";
    }
};

TEST_F(QOR_MapDividerTest, FewestJumpsFirstFoundInTableOrder) {
    const std::string oneTwo = jump(0, 0, 1, 0);
    const std::string twoThree = jump(1, 1, 2, 1);
    const std::string oneThree = jump(0, 1, 2, 1);
    struct Hop {
        int area;
        std::string key;
    };
    // In chain, nullopt stands for no route at all, while an empty list means that start and end
    // are the same area and no jump is needed.
    struct Case {
        const char* name;
        std::string jumps;
        int start, end;
        std::optional<std::vector<Hop>> chain;
    } cases[] = {
        {"same area", "{}", 2, 2, std::vector<Hop>{}},
        {"two jumps", R"({"4": )" + oneTwo + R"(, "6": )" + twoThree + "}", 1, 3,
         std::vector<Hop>{{2, "4"}, {3, "6"}}},
        {"the direct jump",
         R"({"4": )" + oneTwo + R"(, "6": )" + twoThree + R"(, "8": )" + oneThree + "}", 1, 3,
         std::vector<Hop>{{3, "8"}}},
        // Keys in table order, not in number order.
        {"the earlier key", R"({"7": )" + oneTwo + R"(, "5": )" + oneTwo + "}", 1, 2,
         std::vector<Hop>{{2, "7"}}},
        {"one way", R"({"4": )" + oneTwo + "}", 2, 1, std::nullopt},
        {"no jump points", "{}", 1, 2, std::nullopt},
        {"same ends are never used", R"({"4": )" + jump(0, 0, 0, 1) + "}", 1, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops the hero, so divide() makes a new one for every case.
        resetAll();
        const auto chain = divide(c.jumps).findPath(c.start, c.end);
        ASSERT_EQ(chain.has_value(), c.chain.has_value());
        if (!chain) continue;
        ASSERT_EQ(chain->size(), c.chain->size());
        for (std::size_t i = 0; i < chain->size(); ++i) {
            EXPECT_EQ((*chain)[i].curData, (*c.chain)[i].area);
            EXPECT_EQ((*chain)[i].jumpPointKey, (*c.chain)[i].key);
        }
        // The same-area case has no hops, and back() on an empty vector is undefined.
        if (!chain->empty()) {
            EXPECT_TRUE(chain->back().rs);
        }
    }
}

TEST_F(QOR_MapDividerTest, JumpPointsTakeTheAreasOfTheirEnds) {
    QOR_MapDivider& divider = divide(R"({"12": )" + jump(2, 0, 2, 1) + "}");
    const QOR_JumpPoint* point = divider.getJumpPointData("12");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->from, 2);  // blocked start: its walkable diagonal neighbour
    EXPECT_EQ(point->jumpTo, 3);
    EXPECT_EQ(point->id(), 12);
    EXPECT_FLOAT_EQ(point->targetX, 2.5f);
    EXPECT_EQ(divider.getJumpPointData("13"), nullptr);

    // The reach along an axis ends between 0.79 and 0.81.
    EXPECT_EQ(divider.findJumpPoint(2.5f + 0.79f, 0.5f), point);
    EXPECT_EQ(divider.findJumpPoint(2.5f, 0.5f - 0.79f), point);
    EXPECT_EQ(divider.findJumpPoint(2.5f + 0.81f, 0.5f), nullptr);
}

TEST_F(QOR_MapDividerTest, BadJumpPointsAreLoggedAndLeftOut) {
    makeHero(1);  // its own set-up logs are not the divider's
    LogCapture log;
    // Three rows are faulty: a text for posX, a number in place of an object, and no targetY. Key
    // "4" has to survive them.
    QOR_MapDivider& divider = divide(R"({"1": {"posX": "a", "posY": 1, "targetX": 1, "targetY": 1},
                   "2": 5,
                   "3": {"posX": 1, "posY": 1, "targetX": 1},
                   "4": )" + jump(0, 0, 1, 0) +
                                     "}");
    ASSERT_TRUE(divider.jumps().has_value());
    ASSERT_EQ(divider.jumps()->size(), 1u);
    EXPECT_EQ(divider.jumps()->front().key, "4");
    EXPECT_EQ(log.errors.size(), 3u);

    // A new map without jump points empties the list.
    QOR_ConfigManager::getInstance().putTable("jumppoint_cfg", engine::Json::object());
    RolePlayer::hero()->data()->scene_id = 2;
    // Called directly, because divide() would load a jump point table of its own over the empty
    // one.
    divider.updateMapDivider();
    EXPECT_TRUE(divider.jumps()->empty());
    EXPECT_EQ(divider.findPath(1, 2), std::nullopt);
}

}  // namespace
