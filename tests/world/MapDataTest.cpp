/*
 * Exercises reading, querying and saving of map data through googletest, with input bytes that an
 * mptfixture writer builds in memory from a MapSpec. A test usually takes the small map, changes
 * one thing in the spec or its bytes, reads the result and compares the map, its navigation mesh
 * and the captured log with the spec. Damaged versioned files are expected to leave a partly
 * filled map, damaged old ones an unchanged map. Reading also sets static values in QOR_MapConfig,
 * so the fixture resets those around each test. The save tests compare the written file byte for
 * byte with the fixture writer's output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MptWriter.h"
#include "PointMatchers.h"
#include "support/LogCapture.h"
#include "world/MapData.h"
#include "world/QOR_MapConfig.h"

namespace {

using engine::Vector2;

using mptfixture::Layout;
using mptfixture::MapSpec;
using Bytes = std::vector<std::uint8_t>;

// Labels a layout in failure traces, since the loops run the same checks over several layouts. The
// switch has no default, so the last return is reached just by a value outside the enum.
const char* name(Layout layout) {
    switch (layout) {
        case Layout::Old:
            return "old";
        case Layout::V4112:
            return "4112";
        case Layout::V4369:
            return "4369";
        case Layout::V4626:
            return "4626";
    }
    return "?";
}

// Old is left out here because a damaged old file must change nothing, while these three keep what
// was read before the damage.
constexpr Layout kVersioned[] = {Layout::V4112, Layout::V4369, Layout::V4626};
constexpr Layout kAllLayouts[] = {Layout::Old, Layout::V4112, Layout::V4369, Layout::V4626};

class MapDataTest : public ::testing::Test {
  protected:
    // Reading a map overwrites the static measurements, so a test that skipped this would start
    // from the sizes of the last map read.
    void SetUp() override { QOR_MapConfig::reset(); }
    void TearDown() override { QOR_MapConfig::reset(); }

    // Matches the message's beginning only: rfind with position 0 can succeed nowhere but at the
    // start of the line. What follows the prefix depends on the failure and is left unchecked.
    bool loggedReadError() const {
        for (const std::string& line : log.errors) {
            if (line.rfind("读取自定义地图数据时出错! errorMsg:", 0) == 0) return true;
        }
        return false;
    }

    // Errors pile up for the whole test, so loops that expect a failure per round clear the list
    // first. Otherwise an earlier round's error would satisfy the check.
    LogCapture log;
};

TEST_F(MapDataTest, ReadsEveryLayout) {
    const MapSpec spec = mptfixture::smallMap();
    for (Layout layout : kAllLayouts) {
        SCOPED_TRACE(name(layout));
        QOR_MapConfig::reset();
        MapData map;
        ASSERT_TRUE(map.read(mptfixture::write(spec, layout), true));
        // Decides how much of a cell survives. With two bytes the flag 0x9B and area 0x64 come
        // back whole. In the other layouts each keeps its low four bits, giving 0x0B and 0x04. The
        // values 9 and 6 at column 1, row 2 fit four bits, so they are the same in all layouts.
        bool twoBytes = layout == Layout::V4369 || layout == Layout::V4626;

        EXPECT_EQ(map.tileSize, layout == Layout::V4626 ? 512 : 256);
        EXPECT_EQ(map.cellWidth, 30);
        EXPECT_EQ(map.gridXNum, 4);
        EXPECT_EQ(map.gridYNum, 3);
        EXPECT_EQ(map.gridWidth, 120);
        EXPECT_EQ(map.gridHeight, 90);
        EXPECT_EQ(map.connectedPointY, -7);
        EXPECT_EQ(map.getFlag(1, 2), 9);
        EXPECT_EQ(map.getAreaFlag(1, 2), 6);
        EXPECT_EQ(map.getFlag(3, 2), twoBytes ? 0x9B : 0x0B);
        EXPECT_EQ(map.getAreaFlag(3, 2), twoBytes ? 0x64 : 0x04);

        ASSERT_EQ(map.cellVector.size(), 2u);
        // Vertices stay in pixels after a read: this corner is 120, 90, the full map size, and not
        // 1.2, 0.9.
        const Cell& second = map.cellVector[1];
        EXPECT_EQ(second.index(), 1);
        EXPECT_THAT(second.pointB(), IsPoint(Vector2{120, 90}));
        EXPECT_EQ(second.links(), (std::array<int, 3>{0, -1, -1}));
        // The two triangles name each other: the second links to 0 on its first side, the first to
        // 1 on its CA side.
        EXPECT_EQ(map.cellVector[0].GetLink(Triangle::SIDE_CA), 1);
        EXPECT_THAT(map.delList, ArePoints({{1, 0}, {3, 2}}));

        ASSERT_NE(map.nav, nullptr);
        // The map is split along the diagonal from 0, 0 to 120, 90. At x = 10 that line is at y =
        // 7.5, so y = 80 lies well inside the second triangle, index 1.
        Cell* cell = map.nav->FindClosestCell({10, 80});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->index(), 1);
        // The static sizes are in world units, 100 pixels each: 120 pixels become 1.2 and a cell
        // of 30 becomes 0.3.
        EXPECT_FLOAT_EQ(QOR_MapConfig::width, 1.2f);  // remeasured from the map
        EXPECT_FLOAT_EQ(QOR_MapConfig::cellWidth, 0.3f);
        EXPECT_EQ(map.position, 0);
    }
}

// Tells a missing deleted-slice section from an empty one. Without the section the read succeeds
// and the earlier list stays; with a section of zero entries the list is emptied.
TEST_F(MapDataTest, OldLayoutMayEndAfterItsLinks) {
    MapSpec spec = mptfixture::smallMap();
    spec.oldHasDeletedSection = false;
    MapData map;
    map.delList = {{9, 9}};
    ASSERT_TRUE(map.read(mptfixture::write(spec, Layout::Old), true));
    EXPECT_THAT(map.delList, ArePoints({{9, 9}}));
    EXPECT_EQ(map.cellVector.size(), 2u);

    spec.oldHasDeletedSection = true;
    spec.deleted.clear();
    ASSERT_TRUE(map.read(mptfixture::write(spec, Layout::Old), true));
    EXPECT_TRUE(map.delList.empty());
}

TEST_F(MapDataTest, OldLayoutWithoutResetKeepsTheTriangles) {
    MapData map;
    ASSERT_TRUE(map.read(mptfixture::write(mptfixture::smallMap(), Layout::V4626), true));
    // Raw pointer kept for an identity check only; the map still owns the agent.
    NavMeshAgent2D* nav = map.nav.get();

    MapSpec other = mptfixture::smallMap();
    other.gridXNum = 2;
    // With the second triangle gone, the first one's link to index 1 would name no cell, so it
    // becomes a wall as well.
    other.triangles.pop_back();
    other.triangles[0].links[2] = -1;
    other.deleted = {{5, 5}};
    // False asks for no reset. The grid and deleted slices are still replaced, but the two
    // triangles from the first read stay although this file has one, and the navigation agent
    // remains the same object.
    ASSERT_TRUE(map.read(mptfixture::write(other, Layout::Old), false));
    EXPECT_EQ(map.gridXNum, 2);
    EXPECT_EQ(map.gridData[0].size(), 2u);
    EXPECT_EQ(map.cellVector.size(), 2u);
    EXPECT_EQ(map.nav.get(), nav);
    EXPECT_THAT(map.delList, ArePoints({{5, 5}}));
}

// What a damaged versioned file leaves in a fresh map whose deleted-slice list held one point.
struct Kept {
    int headerValues;  // of cellWidth ... connectedPointY, in file order
    // Complete rows only, and the same number in the flag grid and the area grid.
    std::size_t rows;
    std::size_t cells;
    // Becomes true once the whole grid has been read, even if no triangle follows.
    bool nav;
    int deleted;  // -1: the list as it was
};

// Compares a partly read map with the undamaged spec. The ASSERT checks guard the indexing below
// them, and a fatal failure leaves just this helper, so the caller's loop goes on to its next
// case.
void expectKept(const MapData& map, const MapSpec& spec, const Kept& kept) {
    const std::int32_t values[] = {map.cellWidth, map.cellHeight, map.gridXNum,       map.gridYNum,
                                   map.gridWidth, map.gridHeight, map.connectedPointY};
    const std::int32_t written[] = {spec.cellWidth,      spec.cellHeight, spec.gridXNum,
                                    spec.gridYNum,       spec.gridWidth,  spec.gridHeight,
                                    spec.connectedPointY};
    for (int i = 0; i < 7; ++i) {
        // The map was fresh, so values from the failing one onwards must still be 0.
        EXPECT_EQ(values[i], i < kept.headerValues ? written[i] : 0) << "header value " << i;
    }
    ASSERT_EQ(map.gridData.size(), kept.rows);
    ASSERT_EQ(map.areaData.size(), kept.rows);
    for (std::size_t row = 0; row < kept.rows; ++row) {
        // Column 1 is used because its flags compare equal in the one-byte layout too. The 0x9B in
        // column 3 would come back as 0x0B there. Note the order: getFlag takes column then row,
        // the spec is indexed by row then column.
        EXPECT_EQ(map.getFlag(1, static_cast<int>(row)), spec.flags[row][1]) << "row " << row;
    }
    ASSERT_EQ(map.cellVector.size(), kept.cells);
    for (std::size_t i = 0; i < kept.cells; ++i) {
        EXPECT_EQ(map.cellVector[i].links(),
                  (std::array<int, 3>{spec.triangles[i].links[0], spec.triangles[i].links[1],
                                      spec.triangles[i].links[2]}));
    }
    ASSERT_EQ(map.nav != nullptr, kept.nav);
    // The point 10, 80 lies in the second triangle, so the lookup has a fixed answer only when
    // both triangles were read.
    if (kept.nav && kept.cells == spec.triangles.size()) {
        Cell* cell = map.nav->FindClosestCell({10, 80});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->index(), 1);
    }
    if (kept.deleted < 0) {
        EXPECT_THAT(map.delList, ArePoints({{9, 9}}));
    } else {
        EXPECT_EQ(map.delList.size(), static_cast<std::size_t>(kept.deleted));
    }
}

// A versioned read is not all or nothing: it returns false and logs, but keeps the values, rows,
// triangles and slices completed before the failure. A count that is too large still yields the
// records that are present, while a negative count yields none and ends the read there.
TEST_F(MapDataTest, DamagedVersionedFileKeepsWhatWasRead) {
    struct Case {
        const char* what;
        // Edits the spec before it is written, using offsets of the undamaged file. The seven
        // header values take two bytes each and end at the grid, so grid - 14 + 7 is one byte into
        // the fourth and leaves three. A row is four cells, so grid + 4 * c + c ends after the
        // second row's first cell. A triangle is 36 bytes, six coordinates and three links of four
        // bytes, so firstTriangle + 36 + 10 falls inside the second one's third value.
        void (*damage)(MapSpec&, const mptfixture::Offsets&, std::size_t cellBytes);
        Kept kept;
    } cases[] = {
        {"cut in the first header value",
         [](MapSpec& s, auto& at, auto) { s.cutAt = at.grid - 14 + 1; },
         {0, 0, 0, false, -1}},
        {"cut in the fourth header value",
         [](MapSpec& s, auto& at, auto) { s.cutAt = at.grid - 14 + 7; },
         {3, 0, 0, false, -1}},
        {"cut in the last header value",
         [](MapSpec& s, auto& at, auto) { s.cutAt = at.grid - 1; },
         {6, 0, 0, false, -1}},
        {"cut in the second row",
         [](MapSpec& s, auto& at, std::size_t c) { s.cutAt = at.grid + 4 * c + c; },
         {7, 1, 0, false, -1}},
        {"cut in the triangle count",
         [](MapSpec& s, auto& at, auto) { s.cutAt = at.triangleCount + 2; },
         {7, 3, 0, true, -1}},
        {"cut in the second triangle",
         [](MapSpec& s, auto& at, auto) { s.cutAt = at.firstTriangle + 36 + 10; },
         {7, 3, 1, true, -1}},
        {"cut after the triangles",
         [](MapSpec& s, auto& at, auto) { s.cutAt = at.deletedCount; },
         {7, 3, 2, true, -1}},
        {"cut in the second deleted slice",
         [](MapSpec& s, auto& at, auto) { s.cutAt = at.end - 4; },
         {7, 3, 2, true, 1}},
        {"triangle count past the end",
         [](MapSpec& s, auto&, auto) { s.writtenTriangleCount = 3; },
         {7, 3, 2, true, -1}},
        {"huge triangle count",
         [](MapSpec& s, auto&, auto) { s.writtenTriangleCount = 0x7FFFFFFF; },
         {7, 3, 2, true, -1}},
        {"negative triangle count",
         [](MapSpec& s, auto&, auto) { s.writtenTriangleCount = -1; },
         {7, 3, 0, true, -1}},
        {"deleted count past the end",
         [](MapSpec& s, auto&, auto) { s.writtenDeletedCount = 3; },
         {7, 3, 2, true, 2}},
        {"huge deleted count",
         [](MapSpec& s, auto&, auto) { s.writtenDeletedCount = 0x7FFFFFFF; },
         {7, 3, 2, true, 2}},
        {"negative deleted count",
         [](MapSpec& s, auto&, auto) { s.writtenDeletedCount = -5; },
         {7, 3, 2, true, -1}},
    };
    for (Layout layout : kVersioned) {
        const MapSpec whole = mptfixture::smallMap();
        const mptfixture::Offsets at = mptfixture::offsets(whole, layout);
        const std::size_t cellBytes = layout == Layout::V4112 ? 1 : 2;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name(layout)) + ", " + c.what);
            MapSpec damaged = whole;
            c.damage(damaged, at, cellBytes);
            log.errors.clear();
            MapData map;
            // A marker point, so that a list left alone can be told from one that was emptied or
            // refilled.
            map.delList = {{9, 9}};
            EXPECT_FALSE(map.read(mptfixture::write(damaged, layout), true));
            EXPECT_TRUE(loggedReadError());
            expectKept(map, whole, c.kept);
        }
    }
}

// A negative size is refused before it is stored, and the read fails there. Unlike the damage
// cases, this starts from a map that is already loaded, to show what survives of it.
TEST_F(MapDataTest, HeaderWithNegativeSizeStopsAtThatValue) {
    struct Case {
        const char* what;
        void (*change)(MapSpec&);
    } cases[] = {
        {"negative columns", [](MapSpec& s) { s.gridXNum = -4; }},
        {"negative map width", [](MapSpec& s) { s.gridWidth = -120; }},
        {"negative cell height", [](MapSpec& s) { s.cellHeight = -1; }},
        {"negative slice size", [](MapSpec& s) { s.tileSize = -256; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapSpec spec = mptfixture::smallMap();
        c.change(spec);
        log.errors.clear();
        MapData map;
        ASSERT_TRUE(map.read(mptfixture::write(mptfixture::smallMap(), Layout::V4626), true));
        // A reset is asked for, yet the failure in the header comes before the earlier triangles
        // and agent are dropped.
        EXPECT_FALSE(map.read(mptfixture::write(spec, Layout::V4626), true));
        EXPECT_TRUE(loggedReadError());
        EXPECT_EQ(map.gridXNum, 4) << "the earlier header stays";
        EXPECT_EQ(map.tileSize, 512);
        EXPECT_EQ(map.cellVector.size(), 2u) << "the earlier triangles stay";
        ASSERT_NE(map.nav, nullptr);
    }
}

TEST_F(MapDataTest, MoreRowsThanTheFileHoldsKeepsTheRowsPresent) {
    MapSpec spec = mptfixture::smallMap();
    Bytes bytes = mptfixture::write(spec, Layout::V4112);
    const std::size_t grid = mptfixture::offsets(spec, Layout::V4112).grid;
    // The version takes two bytes and gridYNum is the fourth two-byte value, hence 2 + 6. Low byte
    // first, 0x00 and 0x40 make 0x4000, which is 16384.
    bytes[2 + 6] = 0x00;
    bytes[2 + 7] = 0x40;  // gridYNum 16384
    MapData map;
    EXPECT_FALSE(map.read(bytes, true));
    EXPECT_TRUE(loggedReadError());
    EXPECT_EQ(map.gridYNum, 16384);
    // With four one-byte cells to a row, the bytes after the header are used up as rows, triangle
    // data included, until less than a full row is left. The division drops that remainder.
    // Nothing remains for triangles, so that list is empty.
    EXPECT_EQ(map.gridData.size(), (bytes.size() - grid) / 4);
    EXPECT_EQ(map.getFlag(1, 2), 9);
    EXPECT_TRUE(map.cellVector.empty());
}

// A bad link does not fail the read and is not rewritten to -1. The path search has to treat any
// index outside the triangle list as a wall.
TEST_F(MapDataTest, LinksNamingNoCellAreKeptAsReadAndActAsWalls) {
    for (std::int32_t bad : {3, 1000, -2}) {  // three triangles: 3 is one past the last
        for (Layout layout : kAllLayouts) {
            SCOPED_TRACE(std::string(name(layout)) + ", link " + std::to_string(bad));
            MapSpec spec = mptfixture::smallMap();
            spec.gridWidth = 300;
            // This third triangle spans x 200 to 300, apart from the other two, and no valid link
            // leads to or from it. A path to 290, 10 could exist only if a bad link were followed.
            spec.triangles.push_back({{200, 0, 300, 0, 300, 90}, {bad, bad, bad}});
            spec.triangles[1].links[1] = bad;
            MapData map;
            ASSERT_TRUE(map.read(mptfixture::write(spec, layout), true));
            ASSERT_EQ(map.cellVector.size(), 3u);
            EXPECT_EQ(map.cellVector[1].links(), (std::array<int, 3>{0, bad, -1}));
            EXPECT_EQ(map.cellVector[2].links(), (std::array<int, 3>{bad, bad, bad}));
            ASSERT_NE(map.nav, nullptr);
            std::vector<Vector2> path;
            // Both points lie in the first two triangles, whose mutual link is intact, so the path
            // is the straight line with just its two ends.
            EXPECT_TRUE(map.nav->FindPath({10, 80}, {110, 10}, path));
            EXPECT_THAT(path, ArePoints({{10, 80}, {110, 10}}));
            EXPECT_FALSE(map.nav->FindPath({10, 80}, {290, 10}, path)) << "a wall, not a way";
        }
    }
}

// An old file is taken over only once it has been read completely, so a cut in any section leaves
// the map as it was. The cuts fall in the header, grid, triangles, links and deleted section. A
// cut exactly at deletedCount is not among them, because a file ending there is complete.
TEST_F(MapDataTest, OldLayoutCutShortChangesNothing) {
    const MapSpec spec = mptfixture::smallMap();
    const Bytes whole = mptfixture::write(spec, Layout::Old);
    const mptfixture::Offsets at = mptfixture::offsets(spec, Layout::Old);
    for (std::size_t cut : {std::size_t{1}, std::size_t{20}, at.grid + 3, at.firstTriangle + 30,
                            at.firstLinks + 13, at.deletedCount + 2, at.end - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        MapData map;
        map.mapId = 7;
        map.delList = {{4, 4}};
        EXPECT_FALSE(map.read(Bytes(whole.begin(), whole.begin() + cut), true));
        EXPECT_EQ(map.gridXNum, 0);
        EXPECT_TRUE(map.gridData.empty());
        EXPECT_TRUE(map.cellVector.empty());
        EXPECT_THAT(map.delList, ArePoints({{4, 4}}));
        EXPECT_EQ(map.mapId, 7);
        EXPECT_EQ(map.position, 0);
    }
}

// Cells outside the grid behave as solid: flags read as -1, each mask bit counts as set, walking
// is refused and writes are ignored.
TEST_F(MapDataTest, CellAccessorsOutsideTheGrid) {
    MapData map;
    ASSERT_TRUE(map.read(mptfixture::write(mptfixture::smallMap(), Layout::V4626), true));
    // Hides the mesh's Cell class inside this test; here it is a plain column and row pair.
    struct Cell {
        int column, row;
    } outside[] = {{4, 0}, {0, 3}, {-1, 0}, {0, -1}};
    // The grid has 4 columns and 3 rows, so these are one step past each of its four edges.
    for (auto [column, row] : outside) {
        SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
        EXPECT_EQ(map.getFlag(column, row), -1);
        EXPECT_EQ(map.getAreaFlag(column, row), -1);
        EXPECT_FALSE(map.isWalk(column, row));
        for (int bit = eBlock; bit < eMax; ++bit) EXPECT_TRUE(map.hasMask(column, row, bit));
        map.setFlag(column, row, 0);
        map.setAreaFlag(column, row, 0);
        EXPECT_EQ(map.getFlag(column, row), -1);
    }

    // Flags are bit sets indexed by the enum. Other bits may be set and the cell is still
    // walkable; the block bit is what stops walking.
    map.setFlag(2, 1, 1 << eMask | 1 << eSafe);
    EXPECT_TRUE(map.isWalk(2, 1));
    EXPECT_TRUE(map.hasMask(2, 1, eMask));
    EXPECT_FALSE(map.hasMask(2, 1, eFly));
    map.setFlag(2, 1, 1 << eBlock);
    EXPECT_FALSE(map.isWalk(2, 1));
    map.setAreaFlag(2, 1, 42);
    EXPECT_EQ(map.getAreaFlag(2, 1), 42);

    // World points: cells of 0.3 world units, truncated toward zero.
    map.setFlag(0, 0, 0);
    // Column 1 is blocked beside the open column 0, so the walk checks show which column a point
    // falls in. -0.1 / 0.3 is -0.33 and truncates to column 0, which is open. 0.31 / 0.3 is 1.03,
    // the blocked column. -0.4 / 0.3 is -1.33, column -1, outside the grid.
    map.setFlag(1, 0, 1);
    EXPECT_TRUE(map.isWalk(Vector2{-0.1f, 0}));
    EXPECT_TRUE(map.isWalk(Vector2{0.29f, 0.29f}));
    EXPECT_FALSE(map.isWalk(Vector2{0.31f, 0}));
    EXPECT_FALSE(map.isWalk(Vector2{-0.4f, 0}));

    // Arguments are column then row; the swapped pair is not in the list.
    EXPECT_TRUE(map.isDelImg(3, 2));
    EXPECT_FALSE(map.isDelImg(2, 3));
}

// Binary mode keeps the bytes untranslated for exact comparison. A file that cannot be opened
// gives an empty vector.
Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class MapDataSaveTest : public MapDataTest {
  protected:
    // The folder carries the test's name, so different save tests do not share one. Removing it
    // first clears what an aborted run may have left, which would upset the entry counts.
    void SetUp() override {
        MapDataTest::SetUp();
        folder =
            std::filesystem::temp_directory_path() /
            ("mapdata_save_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        MapDataTest::TearDown();
    }
    // No temporary copy is left beside what the test made.
    std::size_t entries() const {
        // Counts direct entries only; a folder counts as one whatever it holds.
        return std::distance(std::filesystem::directory_iterator(folder),
                             std::filesystem::directory_iterator());
    }
    std::filesystem::path folder;
};

TEST_F(MapDataSaveTest, WritesVersion4626WithVerticesInPixels) {
    // A map as the editor holds it: triangles in world units.
    MapData map;
    ASSERT_TRUE(map.read(mptfixture::write(mptfixture::smallMap(), Layout::V4112), true));
    // Triangles from a read are in pixels, while save takes world units and multiplies by 100.
    // They are therefore replaced before saving.
    map.cellVector.clear();
    map.cellVector.emplace_back(Vector2{0, 0}, Vector2{1.2f, 0}, Vector2{1.2f, 0.9f});
    map.cellVector.emplace_back(Vector2{0, 0}, Vector2{12.349f, 0.9f}, Vector2{0, 0.9f});
    map.cellVector[0].links() = {-1, -1, 1};
    map.cellVector[1].links() = {0, -1, -1};
    // The one-byte source gave a slice size of 256 and cut the cell at 3, 2 to 0x0B and 0x04.
    // These three settings restore what the expected file holds.
    map.tileSize = 512;
    map.setFlag(3, 2, 0x9B);
    map.setAreaFlag(3, 2, 0x64);

    const std::filesystem::path path = folder / "s1001.mpt";
    ASSERT_TRUE(map.save(path.string()));
    EXPECT_EQ(log.lines.back(), "write map data success!");

    MapSpec expected = mptfixture::smallMap();
    // 12.349 times 100 is 1234.9, and the fraction is cut off, not rounded up to 1235.
    expected.triangles[1].vertices[2] = 1234;  // 12.349 world units
    EXPECT_EQ(fileBytes(path), mptfixture::write(expected, Layout::V4626));

    MapData again;
    ASSERT_TRUE(again.read(fileBytes(path), true));
    EXPECT_THAT(again.cellVector[1].pointB(), IsPoint(Vector2{1234, 90}));
    EXPECT_EQ(again.getFlag(3, 2), 0x9B);
    EXPECT_EQ(again.tileSize, 512);
}

TEST_F(MapDataSaveTest, ReplacesALongerFileWhole) {
    const std::filesystem::path path = folder / "map.mpt";
    {
        // The inner block closes the stream, so the 5000 bytes are on disk before save replaces
        // them. Any tail left from them would break the byte comparison.
        std::ofstream old(path, std::ios::binary);
        old << std::string(5000, 'x');
    }
    MapData map;
    ASSERT_TRUE(map.read(mptfixture::write(mptfixture::smallMap(), Layout::V4626), true));
    map.cellVector.clear();
    ASSERT_TRUE(map.save(path.string()));
    MapSpec expected = mptfixture::smallMap();
    expected.triangles.clear();
    EXPECT_EQ(fileBytes(path), mptfixture::write(expected, Layout::V4626));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(MapDataSaveTest, FailureIsLoggedAndLeavesNothingBehind) {
    MapData map;
    // The parent folder does not exist, and save does not create it.
    EXPECT_FALSE(map.save((folder / "missing" / "map.mpt").string()));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].rfind("[导出配置]序列化地图数据时出错! errorMsg:", 0), 0u);

    // The target is a folder: the rename fails and the written copy goes.
    const std::filesystem::path taken = folder / "taken";
    // The inner folder makes the target non-empty, so a file cannot be renamed over it, and its
    // survival shows that the target was left alone.
    std::filesystem::create_directories(taken / "inside");
    EXPECT_FALSE(map.save(taken.string()));
    EXPECT_EQ(log.errors.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));
    EXPECT_EQ(entries(), 1u);
}

}  // namespace

// The search must end even though triangle 0 has no area and is linked in both directions with
// triangles 1 and 3. Its only point, 100, 50, also lies on the edge shared by triangles 3 and 4.
TEST_F(MapDataTest, PathSearchEndsOnADegenerateTriangle) {
    // A square of two triangles beside a square whose upper triangle also borders a zero-area
    // triangle linked back and forth with both of them.
    MapSpec spec;
    spec.gridWidth = 200;
    spec.gridHeight = 100;
    spec.triangles = {
        {{100, 50, 100, 50, 100, 50}, {1, -1, 3}}, {{0, 0, 100, 100, 0, 100}, {0, 4, 4}},
        {{100, 0, 200, 0, 200, 100}, {-1, -1, 3}}, {{100, 0, 200, 100, 100, 100}, {2, 4, 0}},
        {{0, 0, 100, 0, 100, 100}, {-1, 3, 1}},
    };
    for (Layout layout : kAllLayouts) {
        SCOPED_TRACE(name(layout));
        MapData map;
        ASSERT_TRUE(map.read(mptfixture::write(spec, layout), true));
        // Filled beforehand to show that a failed search empties the caller's path.
        std::vector<Vector2> path{{1, 1}};
        EXPECT_FALSE(map.nav->FindPath({100, 50}, {59, 48}, path));
        EXPECT_TRUE(path.empty());
        // Starts in triangle 2 and ends in triangle 1; the links allow the route 2, 3, 4, 1
        // without passing through the zero-area triangle.
        EXPECT_TRUE(map.nav->FindPath({150, 20}, {40, 80}, path)) << "the rest of the mesh";
        EXPECT_GE(path.size(), 2u);
    }
}
