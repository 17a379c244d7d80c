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

constexpr Layout kVersioned[] = {Layout::V4112, Layout::V4369, Layout::V4626};
constexpr Layout kAllLayouts[] = {Layout::Old, Layout::V4112, Layout::V4369, Layout::V4626};

class MapDataTest : public ::testing::Test {
  protected:
    void SetUp() override { QOR_MapConfig::reset(); }
    void TearDown() override { QOR_MapConfig::reset(); }

    bool loggedReadError() const {
        for (const std::string& line : log.errors) {
            if (line.rfind("读取自定义地图数据时出错! errorMsg:", 0) == 0) return true;
        }
        return false;
    }

    LogCapture log;
};

TEST_F(MapDataTest, ReadsEveryLayout) {
    const MapSpec spec = mptfixture::smallMap();
    for (Layout layout : kAllLayouts) {
        SCOPED_TRACE(name(layout));
        QOR_MapConfig::reset();
        MapData map;
        ASSERT_TRUE(map.read(mptfixture::write(spec, layout), true));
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
        const Cell& second = map.cellVector[1];
        EXPECT_EQ(second.index(), 1);
        EXPECT_THAT(second.pointB(), IsPoint(Vector2{120, 90}));
        EXPECT_EQ(second.links(), (std::array<int, 3>{0, -1, -1}));
        EXPECT_EQ(map.cellVector[0].GetLink(Triangle::SIDE_CA), 1);
        EXPECT_THAT(map.delList, ArePoints({{1, 0}, {3, 2}}));

        ASSERT_NE(map.nav, nullptr);
        Cell* cell = map.nav->FindClosestCell({10, 80});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->index(), 1);
        EXPECT_FLOAT_EQ(QOR_MapConfig::width, 1.2f);  // remeasured from the map
        EXPECT_FLOAT_EQ(QOR_MapConfig::cellWidth, 0.3f);
        EXPECT_EQ(map.position, 0);
    }
}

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
    NavMeshAgent2D* nav = map.nav.get();

    MapSpec other = mptfixture::smallMap();
    other.gridXNum = 2;
    other.triangles.pop_back();
    other.triangles[0].links[2] = -1;
    other.deleted = {{5, 5}};
    ASSERT_TRUE(map.read(mptfixture::write(other, Layout::Old), false));
    EXPECT_EQ(map.gridXNum, 2);
    EXPECT_EQ(map.gridData[0].size(), 2u);
    EXPECT_EQ(map.cellVector.size(), 2u);
    EXPECT_EQ(map.nav.get(), nav);
    EXPECT_THAT(map.delList, ArePoints({{5, 5}}));
}

// What a versioned file cut short at `cut` bytes (or corrupted) still leaves.
struct Kept {
    bool header;
    bool grid;
    std::size_t cells;
    bool nav;
    bool deleted;
};

void expectKept(const MapData& map, const Kept& kept) {
    EXPECT_EQ(map.gridXNum, kept.header ? 4 : 0);
    EXPECT_EQ(map.gridData.size(), kept.grid ? 3u : 0u);
    EXPECT_EQ(map.getFlag(1, 2), kept.grid ? 9 : -1);
    EXPECT_EQ(map.cellVector.size(), kept.cells);
    EXPECT_EQ(map.nav != nullptr, kept.nav);
    EXPECT_EQ(map.delList.size(), kept.deleted ? 2u : 0u);
    for (const Cell& cell : map.cellVector) {
        for (int link : cell.links()) {
            EXPECT_TRUE(link >= -1 && link < static_cast<int>(map.cellVector.size()))
                << "cell " << cell.index() << " keeps link " << link;
        }
    }
}

TEST_F(MapDataTest, TruncatedVersionedFileKeepsWhatWasRead) {
    const MapSpec spec = mptfixture::smallMap();
    for (Layout layout : kVersioned) {
        const Bytes whole = mptfixture::write(spec, layout);
        const mptfixture::Offsets at = mptfixture::offsets(spec, layout);
        struct Case {
            const char* what;
            std::size_t cut;
            Kept kept;
        } cases[] = {
            {"in the header", at.grid - 1, {false, false, 0, false, false}},
            {"in the grid", at.grid + 5, {true, false, 0, false, false}},
            {"in the triangle count", at.triangleCount + 2, {true, true, 0, false, false}},
            {"in the second triangle", at.firstTriangle + 36 + 10, {true, true, 0, false, false}},
            {"after the triangles", at.deletedCount, {true, true, 2, true, false}},
            {"in the deleted slices", at.end - 4, {true, true, 2, true, false}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name(layout)) + ", cut " + c.what);
            log.errors.clear();
            MapData map;
            EXPECT_FALSE(map.read(Bytes(whole.begin(), whole.begin() + c.cut), true));
            EXPECT_TRUE(loggedReadError());
            expectKept(map, c.kept);
        }
    }
}

TEST_F(MapDataTest, CountsBeyondTheDataAreRefusedBeforeAllocating) {
    const MapSpec spec = mptfixture::smallMap();
    const Layout layout = Layout::V4369;
    const mptfixture::Offsets at = mptfixture::offsets(spec, layout);
    struct Case {
        const char* what;
        std::size_t offset;
        std::int32_t value;
        Kept kept;
    } cases[] = {
        {"triangle count past the end", at.triangleCount, 3, {true, true, 0, false, false}},
        {"huge triangle count", at.triangleCount, 0x7FFFFFFF, {true, true, 0, false, false}},
        {"negative triangle count", at.triangleCount, -1, {true, true, 0, false, false}},
        {"deleted count past the end", at.deletedCount, 3, {true, true, 2, true, false}},
        {"negative deleted count", at.deletedCount, -5, {true, true, 2, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.errors.clear();
        Bytes bytes = mptfixture::write(spec, layout);
        mptfixture::putInt32(bytes, c.offset, c.value, layout);
        MapData map;
        EXPECT_FALSE(map.read(bytes, true));
        EXPECT_TRUE(loggedReadError());
        expectKept(map, c.kept);
    }
}

TEST_F(MapDataTest, HeaderWithNegativeOrOversizedGridIsRefused) {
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
        EXPECT_FALSE(map.read(mptfixture::write(spec, Layout::V4626), true));
        EXPECT_TRUE(loggedReadError());
        EXPECT_EQ(map.gridXNum, 4) << "the earlier header stays";
        EXPECT_EQ(map.tileSize, 512);
    }

    // More rows than the file holds.
    MapSpec spec = mptfixture::smallMap();
    Bytes bytes = mptfixture::write(spec, Layout::V4112);
    bytes[2 + 6] = 0x00;
    bytes[2 + 7] = 0x40;  // gridYNum 16384
    MapData map;
    EXPECT_FALSE(map.read(bytes, true));
    EXPECT_TRUE(loggedReadError());
    EXPECT_TRUE(map.gridData.empty());
}

TEST_F(MapDataTest, LinkOutsideTheMeshStopsTheRead) {
    for (std::int32_t bad : {3, 1000, -2}) {  // three triangles: 3 is one past the last
        for (Layout layout : kAllLayouts) {
            SCOPED_TRACE(std::string(name(layout)) + ", link " + std::to_string(bad));
            MapSpec spec = mptfixture::smallMap();
            spec.triangles.push_back({{0, 0, 1, 0, 0, 1}, {-1, -1, -1}});
            spec.triangles[0].links[0] = 2;  // valid in the file, but never read
            spec.triangles[1].links[1] = bad;
            log.errors.clear();
            MapData map;
            EXPECT_FALSE(map.read(mptfixture::write(spec, layout), true));
            if (layout == Layout::Old) {
                EXPECT_TRUE(map.cellVector.empty()) << "the old layout keeps nothing";
                EXPECT_EQ(map.gridXNum, 0);
                continue;
            }
            EXPECT_TRUE(loggedReadError());
            ASSERT_EQ(map.cellVector.size(), 2u) << "kept up to the bad triangle";
            EXPECT_EQ(map.cellVector[0].links(), (std::array<int, 3>{-1, -1, 1}));
            EXPECT_EQ(map.cellVector[1].links(), (std::array<int, 3>{0, -1, -1}));
            EXPECT_EQ(map.nav, nullptr);
        }
    }
}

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

TEST_F(MapDataTest, CellAccessorsOutsideTheGrid) {
    MapData map;
    ASSERT_TRUE(map.read(mptfixture::write(mptfixture::smallMap(), Layout::V4626), true));
    struct Cell {
        int column, row;
    } outside[] = {{4, 0}, {0, 3}, {-1, 0}, {0, -1}};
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
    map.setFlag(1, 0, 1);
    EXPECT_TRUE(map.isWalk(Vector2{-0.1f, 0}));
    EXPECT_TRUE(map.isWalk(Vector2{0.29f, 0.29f}));
    EXPECT_FALSE(map.isWalk(Vector2{0.31f, 0}));
    EXPECT_FALSE(map.isWalk(Vector2{-0.4f, 0}));

    EXPECT_TRUE(map.isDelImg(3, 2));
    EXPECT_FALSE(map.isDelImg(2, 3));
}

Bytes fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class MapDataSaveTest : public MapDataTest {
  protected:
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
        return std::distance(std::filesystem::directory_iterator(folder),
                             std::filesystem::directory_iterator());
    }
    std::filesystem::path folder;
};

TEST_F(MapDataSaveTest, WritesVersion4626WithVerticesInPixels) {
    // A map as the editor holds it: triangles in world units.
    MapData map;
    ASSERT_TRUE(map.read(mptfixture::write(mptfixture::smallMap(), Layout::V4112), true));
    map.cellVector.clear();
    map.cellVector.emplace_back(Vector2{0, 0}, Vector2{1.2f, 0}, Vector2{1.2f, 0.9f});
    map.cellVector.emplace_back(Vector2{0, 0}, Vector2{12.349f, 0.9f}, Vector2{0, 0.9f});
    map.cellVector[0].links() = {-1, -1, 1};
    map.cellVector[1].links() = {0, -1, -1};
    map.tileSize = 512;
    map.setFlag(3, 2, 0x9B);
    map.setAreaFlag(3, 2, 0x64);

    const std::filesystem::path path = folder / "s1001.mpt";
    ASSERT_TRUE(map.save(path.string()));
    EXPECT_EQ(log.lines.back(), "write map data success!");

    MapSpec expected = mptfixture::smallMap();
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
    EXPECT_FALSE(map.save((folder / "missing" / "map.mpt").string()));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].rfind("[导出配置]序列化地图数据时出错! errorMsg:", 0), 0u);

    // The target is a folder: the rename fails and the written copy goes.
    const std::filesystem::path taken = folder / "taken";
    std::filesystem::create_directories(taken / "inside");
    EXPECT_FALSE(map.save(taken.string()));
    EXPECT_EQ(log.errors.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));
    EXPECT_EQ(entries(), 1u);
}

}  // namespace
