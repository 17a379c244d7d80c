/*
 * Checks the static MapUtil queries on small maps and config tables built in memory, from grid
 * lookups and mesh paths to scene and dungeon settings. The loaded world outlives a call, so a
 * test first loads a map, mesh, tables or hero and then queries, and a later load replaces the
 * earlier one. Positions are in world units of 100 map pixels. Grid queries read the map strings,
 * while path queries depend on the mesh squares.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PointMatchers.h"
#include "TravelFixture.h"
#include "support/LogCapture.h"
#include "world/MapUtil.h"

namespace {

using engine::Vector2;

class MapUtilTest : public TravelFixture {
  protected:
    // The centre of grid cell (column, row) with cells of 0.3.
    static Vector2 centre(int column, int row) {
        // Half a cell keeps float rounding away from the borders: centre(2, 1) is (0.75, 0.45),
        // 0.15 from each edge of its cell.
        return {column * 0.3f + 0.15f, row * 0.3f + 0.15f};
    }

    // A walkable grid of 30-pixel cells wide enough for meshes of a few 1-unit squares.
    static void loadMesh(const std::vector<std::pair<int, int>>& squares) {
        loadMap(std::vector<std::string>(10, std::string(20, '1')), 30, squares);
    }
};

TEST_F(MapUtilTest, CellAndPixelConversionsTruncateTowardZero) {
    EXPECT_THAT(MapUtil::getCellPoint(0.29, 0.61), IsPoint(Vector2{0, 2}));
    // -0.1 / 0.3 is -0.33, which truncates to 0 where rounding down would give -1, so points just
    // left of the map still count as column 0.
    EXPECT_THAT(MapUtil::getCellPoint(-0.1, 0), IsPoint(Vector2{0, 0}));
    EXPECT_THAT(MapUtil::getCellPoint(-0.31, 0.91), IsPoint(Vector2{-1, 3}));
    EXPECT_THAT(MapUtil::getPixelPoint(0, 2), IsPoint(Vector2{0.15f, 0.75f}));
    EXPECT_THAT(MapUtil::getCenterPixelPoint({0.29f, 0.61f}), IsPoint(Vector2{0.15f, 0.75f}));

    // No map yet: an empty grid and no mesh.
    EXPECT_EQ(MapUtil::getPointValue(0, 0), -1);
    EXPECT_FALSE(MapUtil::canWalk(0.1f, 0.1f));
    // A missing cell reads as -1, which has all bits set, so a mask test succeeds although canWalk
    // refuses the same point.
    EXPECT_TRUE(MapUtil::hasMask(0.1f, 0.1f, eFly));
    EXPECT_EQ(MapUtil::getAreaType(0.1f, 0.1f), 0);
    EXPECT_EQ(MapUtil::getCellByPos({0.1f, 0.1f}), nullptr);
    EXPECT_FALSE(MapUtil::CanWalkThePath({0.1f, 0.1f}, {0.5f, 0.5f}));
    // Cells are now 0.5 units wide, so 0.6 falls in column 1 and 0.49 in row 0. The only '#' is at
    // column 1 of row 0, which shows that getPointValue takes the column first.
    loadMap({"1#", "11"}, 50);
    EXPECT_THAT(MapUtil::getCellPoint(0.6, 0.49), IsPoint(Vector2{1, 0}));
    EXPECT_EQ(MapUtil::getPointValue(1, 0), 1);
    EXPECT_EQ(MapUtil::getPointValue(0, 1), 0);
    EXPECT_EQ(MapUtil::getPointValue(2, 0), -1);
    EXPECT_EQ(MapUtil::getPointValue(0, -1), -1);
}

TEST_F(MapUtilTest, WalkFlagsAndAreasWithTheDiagonalFallback) {
    // A digit is a walkable cell of that area, '#' a blocked one. A blocked cell borrows its area
    // from a diagonal neighbour: from (1, 1) the cell (2, 2) is blocked, so (2, 0) supplies 3;
    // from (2, 1) the cell (3, 2) supplies 4.
    loadMap({"1#3#",  //
             "####",  //
             "###4"},
            30);
    struct Case {
        const char* name;
        Vector2 point;
        bool walk;
        int area;
    } cases[] = {
        {"walkable", centre(0, 0), true, 1},
        {"(+1, +1) blocked, (+1, -1) walkable", centre(1, 1), false, 3},
        {"(+1, +1) walkable first", centre(2, 1), false, 4},
        {"no walkable neighbour", centre(1, 2), false, 0},
        {"outside the grid", {-3, -3}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MapUtil::canWalk(c.point.x, c.point.y), c.walk);
        EXPECT_EQ(MapUtil::hasMask(c.point.x, c.point.y, eBlock), !c.walk);
        EXPECT_EQ(MapUtil::getAreaType(c.point.x, c.point.y), c.area);
    }
    EXPECT_FALSE(MapUtil::hasMask(0.15f, 0.15f, eFly));
    EXPECT_TRUE(MapUtil::hasMask(-3, -3, eFly));  // every bit outside
}

TEST_F(MapUtilTest, PathStartJustOffTheMeshIsNudgedOntoIt) {
    loadMesh({{1, 1}});
    const Vector2 end{1.5f, 1.5f};
    struct Case {
        Vector2 start, nudged;
    } cases[] = {
        {{0.8f, 1.5f}, {1.1f, 1.5f}}, {{2.2f, 1.5f}, {1.9f, 1.5f}}, {{1.5f, 0.8f}, {1.5f, 1.1f}},
        {{1.5f, 2.2f}, {1.5f, 1.9f}}, {{1.2f, 1.2f}, {1.2f, 1.2f}},
    };
    std::vector<Vector2> path;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toString());
        ASSERT_TRUE(MapUtil::getPath(c.start, end, path));
        EXPECT_LT(Vector2::distance(path.front(), c.nudged * 100), 1e-3f)
            << path.front().toString();
        EXPECT_THAT(path.back(), IsPoint(end * 100));
    }
    // A shift of 0.3 along either axis leaves this start outside the square. The path still holds
    // the last successful result here, so the empty check proves that a failure clears it.
    EXPECT_FALSE(MapUtil::getPath({0.5f, 0.5f}, end, path));  // too far off
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(MapUtil::getPath({1.5f, 1.5f}, {2.2f, 1.5f}, path));  // the end is never moved
}

TEST_F(MapUtilTest, GotoPointAndStraightPaths) {
    loadMesh({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}});
    std::vector<Vector2> path;
    EXPECT_FALSE(MapUtil::gotoPoint({0.5f, 0.5f}, {0.5f, 0.5f}, path));
    EXPECT_FALSE(MapUtil::CanWalkThePath({0.5f, 0.5f}, {0.5f, 0.5f}));

    ASSERT_TRUE(MapUtil::gotoPoint({0.5f, 0.5f}, {2.5f, 0.5f}, path));
    EXPECT_THAT(path, ArePoints({{0.5f, 0.5f}, {2.5f, 0.5f}}));
    EXPECT_TRUE(MapUtil::CanWalkThePath({0.5f, 0.5f}, {2.5f, 0.5f}));

    ASSERT_TRUE(MapUtil::gotoPoint({0.5f, 0.5f}, {2.5f, 2.5f}, path));
    EXPECT_GT(path.size(), 2u);  // round the corner
    EXPECT_THAT(path.front(), IsPoint(Vector2{0.5f, 0.5f}));
    EXPECT_THAT(path.back(), IsPoint(Vector2{2.5f, 2.5f}));
    // A route exists, as shown just above, but it bends round the missing square (1, 1), so the
    // direct line is refused.
    EXPECT_FALSE(MapUtil::CanWalkThePath({0.5f, 0.5f}, {2.5f, 2.5f}));

    EXPECT_FALSE(MapUtil::CanWalkThePath({0.5f, 0.5f}, {0.5f, 2.5f}));  // end off the mesh
}

// Inner samples fall at 0.3, 0.6 and 0.9 of a segment whose length truncates to 1, which puts them
// 0.45 apart for 1.5 units. A length of 0.9 truncates to 0 and gets no inner points. The end is
// added unless the last point already equals it.
TEST_F(MapUtilTest, CalcPathResamplesAtTheTruncatedLength) {
    struct Case {
        const char* name;
        std::vector<Vector2> in, out;
    } cases[] = {
        {"one unit", {{0, 0}, {1, 0}}, {{0, 0}, {0.3f, 0}, {0.6f, 0}, {0.9f, 0}, {1, 0}}},
        {"shorter than one unit", {{0, 0}, {0.9f, 0}}, {{0, 0}, {0.9f, 0}}},
        // 1.5 counts as 1: four steps of 0.45.
        {"truncated length",
         {{0, 0}, {1.5f, 0}},
         {{0, 0}, {0.45f, 0}, {0.9f, 0}, {1.35f, 0}, {1.5f, 0}}},
        {"two segments",
         {{0, 0}, {0, 0.5f}, {1, 0.5f}},
         {{0, 0}, {0, 0.5f}, {0.3f, 0.5f}, {0.6f, 0.5f}, {0.9f, 0.5f}, {1, 0.5f}}},
        {"end already there", {{1, 1}, {1, 1}}, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(MapUtil::calcPath(c.in), ArePoints(c.out));
    }
}

TEST_F(MapUtilTest, NearestStopsBeforeAGap) {
    loadMesh({{0, 0}, {1, 0}, {3, 0}, {4, 0}});
    const Vector2 across = MapUtil::getNearest({0.5f, 0.5f}, {4.5f, 0.5f});
    EXPECT_NEAR(across.x, 1.95f, 0.06f);
    EXPECT_FLOAT_EQ(across.y, 0.5f);
    // Even an open walk stops 0.03 short of its target. A start inside the gap, or a target only
    // 0.01 away, gives back the start.
    EXPECT_THAT(MapUtil::getNearest({0.5f, 0.5f}, {1.5f, 0.5f}), IsPoint(Vector2{1.47f, 0.5f}));
    EXPECT_THAT(MapUtil::getNearest({2.5f, 0.5f}, {4.5f, 0.5f}), IsPoint(Vector2{2.5f, 0.5f}));
    EXPECT_THAT(MapUtil::getNearest({0.5f, 0.5f}, {0.51f, 0.5f}), IsPoint(Vector2{0.5f, 0.5f}));
}

TEST_F(MapUtilTest, JumpPointStepsBackFromTheTarget) {
    loadMesh({{1, 0}});  // walkable from 1.0 to 2.0 along y = 0.5
    const Vector2 from{0, 0.5f};
    const Vector2 to{3.5f, 0.5f};
    // Going back from 3.5, the first walkable point lies just inside the far edge at 2.0. Passing
    // true carries on to the last one, just inside the near edge at 1.0.
    const Vector2 first = MapUtil::getJumpPoint(from, to, false);
    EXPECT_NEAR(first.x, 2.0f, 0.1f);
    EXPECT_LE(first.x, 2.0f);
    const Vector2 edge = MapUtil::getJumpPoint(from, to, true);
    EXPECT_NEAR(edge.x, 1.0f, 0.1f);
    EXPECT_GE(edge.x, 1.0f);
    EXPECT_THAT(MapUtil::getJumpPoint({0, 2.5f}, {3.5f, 2.5f}, false), IsPoint(Vector2{0, 2.5f}));
    EXPECT_THAT(MapUtil::getJumpPoint({0, 2.5f}, {3.5f, 2.5f}, true), IsPoint(Vector2{0, 2.5f}));
}

TEST_F(MapUtilTest, NearWalkablePointIsTheSampleNearestTheHero) {
    // Cells of one unit; the hero west of the target, so the samples start at 20 degrees.
    makeHero(1, 0.5f, 10.5f);
    const Vector2 target{10.5f, 10.5f};
    auto gridWith = [](const std::vector<std::pair<int, int>>& walkable) {
        std::vector<std::string> grid(21, std::string(21, '#'));
        for (auto [column, row] : walkable) grid[row][column] = '1';
        return grid;
    };
    // Offset 180 lands on the hero; 200 at (1.10, 7.08).
    loadMap(gridWith({{0, 10}, {1, 7}}), 100);
    // The samples lie on a circle round the target through the hero, so the radius is 10. At 200
    // degrees that gives 10.5 - 9.397 = 1.103 and 10.5 - 3.420 = 7.080. The 180 degree sample is
    // at distance 0 from the hero and wins while its cell is open.
    EXPECT_THAT(MapUtil::findNearCanWalkPoint(target), IsPoint(Vector2{0.5f, 10.5f}));
    loadMap(gridWith({{1, 7}}), 100);
    const Vector2 only = MapUtil::findNearCanWalkPoint(target);
    EXPECT_NEAR(only.x, 1.1033f, 1e-3f);
    EXPECT_NEAR(only.y, 7.0798f, 1e-3f);
    loadMap(gridWith({{10, 10}}), 100);  // the target alone is not a sample
    EXPECT_THAT(MapUtil::findNearCanWalkPoint(target), IsPoint(Vector2{0, 0}));
}

TEST_F(MapUtilTest, SceneSettingsComeFromTheSceneRecord) {
    loadTables({{"scenes_cfg", R"({"3": {"copy_type": 1, "no_loading": 1, "neverFlyShoe": 1,
                    "neverSameJump": 2, "no_revive": 1, "exits": [5], "pkState": [0],
                    "skybg": "sky", "movebg": "move"}})"},
                {"jumppoint_cfg", R"({"3": {"jump": {"1": {}}}})"},
                {"scene_effect", R"({"3": {"effect": 9}})"},
                {"monster_spawn_cfg", R"([{"protoid": 300, "sceneid": 3, "px": 2, "py": 3}])"}});
    EXPECT_EQ(MapUtil::getCopyType(3), 1);
    EXPECT_EQ(MapUtil::getLoadingStates(3), 1);
    EXPECT_EQ(MapUtil::getNeverFlyShoe(3), 1);
    EXPECT_EQ(MapUtil::getNeverSameJump(3), 2);
    EXPECT_EQ(MapUtil::getNoRevive(3), 1);
    EXPECT_EQ(*MapUtil::getExits(3), engine::Json::parse("[5]"));
    EXPECT_EQ(*MapUtil::getPkStates(3), engine::Json::parse("[0]"));
    EXPECT_EQ(*MapUtil::getSkyBg(3), "sky");
    EXPECT_EQ(*MapUtil::getMoveBg(3), "move");
    EXPECT_TRUE(MapUtil::getJumps(3)->contains("1"));
    EXPECT_EQ(MapUtil::getCopyType(4), 0);

    ASSERT_NE(MapUtil::getEffects(3), nullptr);
    EXPECT_EQ((*MapUtil::getEffects(3))["effect"], 9);
    EXPECT_EQ(MapUtil::getEffects(4), nullptr);

    makeHero(3);
    // Half a cell, 0.15, is added to px and py. Scene 4 has no spawn row, and the same offset on a
    // default of -1 gives -0.85.
    EXPECT_THAT(MapUtil::findMonsterBornPoint("300", -1), IsPoint(Vector2{2.15f, 3.15f}));
    EXPECT_THAT(MapUtil::findMonsterBornPoint("300", 4), IsPoint(Vector2{-0.85f, -0.85f}));
}

TEST_F(MapUtilTest, DupTypeOfTheDungeonRow) {
    EXPECT_FALSE(MapUtil::CheckDupType(1, DupType::eArena));  // no table
    loadTables({{"dup_cfg", R"({"1": {"dup_type": 10}, "2": {}, "3": {"dup_type": "x"}})"}});
    // eSpring comes first, so a match on eArena shows that the search goes past the first entry.
    const std::vector<DupType> arenaOrSpring{DupType::eSpring, DupType::eArena};
    struct Case {
        int dup;
        DupType type;
        bool single, inList;
    } cases[] = {
        {1, DupType::eArena, true, true},
        {1, DupType::eKillBattle, false, true},
        {2, DupType::eArena, false, false},
        {9, DupType::eArena, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dup);
        EXPECT_EQ(MapUtil::CheckDupType(c.dup, c.type), c.single);
        EXPECT_EQ(MapUtil::CheckDupType(c.dup, arenaOrSpring), c.inList);
    }
    EXPECT_FALSE(MapUtil::CheckDupType(1, std::vector<DupType>{}));
    LogCapture log;
    // A dup_type that is not a number counts as no match and logs one error.
    EXPECT_FALSE(MapUtil::CheckDupType(3, DupType::eArena));
    EXPECT_EQ(log.errors.size(), 1u);
}

}  // namespace
