/*
 * Checks the outlines traced on small painted grids, then the route through MapEditManager from
 * painted areas to triangles and a navigation mesh. Tests start from an all-blocked map, paint
 * rectangles into it and compare outlines as whole cell corners. The AreaPolyTest cases work
 * through the shared manager, so each one starts by giving it a fresh map.
 */
#include "tools/AreaTracer.h"

#include <memory>

#include "ToolsFixture.h"
#include "engine/render/DebugDraw.h"
#include "world/MapData.h"
#include "world/NavMeshAgent2D.h"

namespace {

using engine::Vector3;

// A map of cols x rows cells, all blocked (flag 1) unless painted walkable (flag 0).
std::shared_ptr<MapData> blockedMap(int cols, int rows) {
    auto map = std::make_shared<MapData>();
    map->gridXNum = cols;
    map->gridYNum = rows;
    // Width and height use the same unit as the cell size, so 8 columns give 240.
    map->gridWidth = cols * 30;
    map->gridHeight = rows * 30;
    map->cellWidth = 30;
    map->cellHeight = 30;
    // Rows are the outer index, so a cell is read as [y][x].
    map->gridData.assign(rows, std::vector<std::int32_t>(cols, 1));
    map->areaData.assign(rows, std::vector<std::int32_t>(cols, 0));
    return map;
}

// Both ends are included: (2, 2) to (5, 3) paints 4 x 2 cells. A later call overwrites an earlier
// one, which is how holes are cut. Nothing checks the bounds, so the rectangle must lie inside the
// map.
void paint(MapData& map, int x0, int y0, int x1, int y1, int flag, int area) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            map.gridData[y][x] = flag;
            map.areaData[y][x] = area;
        }
    }
}

// Turns world points into cell corner numbers. A cell is 0.3 units wide, so x = 1.8 becomes 6, and
// rounding absorbs the float error that would upset an exact comparison. The outline lies flat, so
// the second number comes from z.
std::vector<std::pair<int, int>> corners(const std::vector<Vector3>& outline) {
    std::vector<std::pair<int, int>> out;
    for (const Vector3& p : outline) {
        out.emplace_back(static_cast<int>(std::lround(p.x / 0.3f)),
                         static_cast<int>(std::lround(p.z / 0.3f)));
    }
    return out;
}

using Corners = std::vector<std::pair<int, int>>;

TEST(AreaTracerTest, OutlinesOfASingleCellAndARectangle) {
    auto map = blockedMap(8, 6);
    paint(*map, 2, 2, 2, 2, 0, 1);
    AreaTracer single(*map, true, -0.1f);
    EXPECT_EQ(corners(single.trace(2, 2)), (Corners{{3, 2}, {3, 3}, {2, 3}, {2, 2}}));

    map = blockedMap(8, 6);
    paint(*map, 2, 2, 5, 3, 0, 1);
    AreaTracer rectangle(*map, true, -0.1f);
    const auto outline = rectangle.trace(2, 2);
    // The rectangle's perimeter is 2 x (4 + 2) = 12 cell edges, and the trace gives one point for
    // each, including those along straight runs.
    EXPECT_EQ(corners(outline), (Corners{{6, 2},
                                         {6, 3},
                                         {6, 4},
                                         {5, 4},
                                         {4, 4},
                                         {3, 4},
                                         {2, 4},
                                         {2, 3},
                                         {2, 2},
                                         {3, 2},
                                         {4, 2},
                                         {5, 2}}));
    EXPECT_FLOAT_EQ(outline[0].y, -0.1f);
    // The four real corners stay, plus one point on the z = 2 side where the trace starts and
    // ends. The flag decides whether that point is (5, 2) or (4, 2).
    EXPECT_EQ(corners(AreaTracer::simplify(outline, true)),
              (Corners{{5, 2}, {2, 2}, {2, 4}, {6, 4}, {6, 2}}));
    EXPECT_EQ(corners(AreaTracer::simplify(outline, false)),
              (Corners{{4, 2}, {2, 2}, {2, 4}, {6, 4}, {6, 2}}));
}

// Here the traced cells are the blocked ones, so the tracer gets false. The 4 x 2 island has the
// same 12 edges as the walkable rectangle above.
TEST(AreaTracerTest, ABlockedIslandTracesTheSameCorners) {
    auto map = blockedMap(10, 8);
    paint(*map, 0, 0, 9, 7, 0, 1);
    paint(*map, 2, 2, 5, 3, 1, 7);
    AreaTracer hole(*map, false, -0.1f);
    EXPECT_EQ(hole.trace(2, 2).size(), 12u);
}

TEST(AreaTracerTest, ATraceThatNeverClosesIsCutOff) {
    // The scan's bound stops it before a start cell: the trace starts from the blocked cell
    // (0, 0) and circles the walkable cell (1, 1) without coming back.
    auto map = blockedMap(6, 4);
    paint(*map, 1, 1, 1, 1, 0, 1);
    paint(*map, 3, 2, 4, 2, 0, 1);
    // Six columns would normally give 180. Only the width shrinks; the rows still hold six cells
    // each.
    map->gridWidth = 3;
    AreaTracer tracer(*map, true, -0.1f);
    EXPECT_TRUE(tracer.trace(3, 2).empty());
}

class AreaPolyTest : public ToolsTest {
  protected:
    void SetUp() override {
        ToolsTest::SetUp();
        // Cleared before the manager is first used, because a manager made in map edit mode reads
        // the editor's tables.
        GlobalVar::MapEditMode = false;
        editor().curMapData = blockedMap(20, 16);
    }
    static MapEditManager& editor() { return MapEditManager::Instance(); }
    MapData& map() { return *editor().curMapData; }
};

TEST_F(AreaPolyTest, TrianglesWithHolesAreInstalledAndFindPathsAroundThem) {
    paint(map(), 2, 2, 17, 13, 0, 1);
    // Blocked area 5 sits wholly inside walkable area 1, so the block map must list 5 under 1.
    paint(map(), 6, 4, 9, 9, 1, 5);
    editor().generateAreaBlock();
    ASSERT_TRUE(editor().BlockIncludeMap.find(1));
    EXPECT_EQ(*editor().BlockIncludeMap.find(1), std::vector<std::int32_t>{5});
    ASSERT_TRUE(editor().HolePointsSet.find(5));

    editor().generateAreaPoly(2);
    ASSERT_FALSE(editor().celllist.empty());
    // Mode 2 leaves the simple outlines empty, while mode 1 in the next test fills them.
    EXPECT_TRUE(editor().SimpleAreaPolySet.empty());
    EXPECT_EQ(map().cellVector.size(), editor().celllist.size());
    ASSERT_TRUE(map().nav);
    for (std::size_t i = 0; i < map().cellVector.size(); ++i) {
        EXPECT_EQ(map().cellVector[i].index(), static_cast<int>(i));
    }
    // No triangle covers the hole's middle; both sides of it are reachable.
    const engine::Vector2 inHole{8 * 0.3f, 7 * 0.3f};
    for (const Cell& cell : map().cellVector) EXPECT_FALSE(cell.IsPointIn(inHole));
    std::vector<engine::Vector2> path;
    // The straight line from (3, 7) to (14, 7) crosses the hole, so a valid path needs at least
    // one turn between its two ends, which makes three points.
    EXPECT_TRUE(map().nav->FindPath({3 * 0.3f, 7 * 0.3f}, {14 * 0.3f, 7 * 0.3f}, path));
    EXPECT_GE(path.size(), 3u) << "the path bends around the hole";
}

TEST_F(AreaPolyTest, SimpleTriangulationKeepsItsOutlinesAndDrawsThem) {
    paint(map(), 2, 2, 5, 3, 0, 1);
    editor().generateAreaPoly(1);
    ASSERT_TRUE(editor().SimpleAreaPolySet.find(1));
    EXPECT_EQ(corners(*editor().SimpleAreaPolySet.find(1)),
              (Corners{{5, 2}, {2, 2}, {2, 4}, {6, 4}, {6, 2}}));
    EXPECT_FALSE(editor().celllist.empty());
    EXPECT_EQ(editor().gMeshObject.size(), 1u);
    // Drops lines already queued, so the count below covers this drawing alone.
    engine::DebugDraw::clear();
    editor().DrawAreaPoly();
    // Five points joined in sequence make four lines; closing the loop would take a fifth.
    EXPECT_EQ(engine::DebugDraw::lines().size(), 4u) << "the outline is not closed";
    for (const Cell& cell : editor().celllist) {
        const engine::Vector2 a = cell.GetVector(0), b = cell.GetVector(1), c = cell.GetVector(2);
        // The average of a triangle's corners lies inside it whatever their order, so this holds
        // for either winding.
        EXPECT_TRUE(cell.IsPointIn({(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3}));
    }
}

// The two areas meet along x = 6 and are both walkable, so the trace follows the border of the
// joined region and each area gets the same outline. Hiding the mesh suppresses only the scene
// objects; the cells still reach the map.
TEST_F(AreaPolyTest, TouchingAreasShareOneOutlineAndHiddenMeshesStillInstall) {
    paint(map(), 2, 2, 5, 7, 0, 1);
    paint(map(), 6, 2, 9, 7, 0, 2);
    editor().gShowNavMesh = false;
    editor().generateAreaPoly(2);
    ASSERT_TRUE(editor().AreaPolySet.find(1));
    ASSERT_TRUE(editor().AreaPolySet.find(2));
    EXPECT_EQ(*editor().AreaPolySet.find(1), *editor().AreaPolySet.find(2));
    EXPECT_TRUE(editor().gMeshObject.empty());
    EXPECT_FALSE(map().cellVector.empty());
}

// Both steps must accept a null map and leave their results empty.
TEST_F(AreaPolyTest, WithoutAMapNothingIsTracedOrInstalled) {
    editor().curMapData = nullptr;
    editor().generateAreaBlock();
    editor().generateAreaPoly(2);
    EXPECT_TRUE(editor().AreaPolySet.empty());
    EXPECT_TRUE(editor().celllist.empty());
}

}  // namespace
