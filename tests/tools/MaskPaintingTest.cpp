/*
 * Checks how the editor's pen changes a map's walk flags and area flags and how the mask texture
 * mirrors them. SetUp hands a fresh map to the editor through OnMapdata, which brings the mask
 * into line with the grid; the tests then set pen size and colour and call updateSetMask with a
 * world position while a mouse button is held. The editor, the input state and the map in MapUtil
 * are shared between tests, so the fixture resets input on both sides and clears the MapUtil map
 * afterwards.
 */
#include "ToolsFixture.h"
#include "engine/assets/Texture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Input.h"
#include "world/MapData.h"
#include "world/MapUtil.h"

namespace {

// The editor in map-edit mode over a scene with "MapRoot", editing a 40 x 30 cell map.
class MaskPaintingTest : public ToolsTest {
  protected:
    void SetUp() override {
        ToolsTest::SetUp();
        engine::Input::reset();
        // The mask and the pen are parented to this object, so it has to exist before the map is
        // handed to the editor.
        engine::GameObject::create("MapRoot");
        GlobalVar::MapEditMode = true;
        auto map = std::make_shared<MapData>();
        map->gridXNum = 40;
        map->gridYNum = 30;
        map->gridWidth = 1200;
        map->gridHeight = 900;
        // Grids are indexed by row and then column, so gridData[0][2] is the cell x = 2, y = 0,
        // while getFlag and getPixel take x first.
        map->gridData.assign(30, std::vector<std::int32_t>(40, 0));
        map->areaData.assign(30, std::vector<std::int32_t>(40, 0));
        map->gridData[0][0] = 1;
        map->gridData[0][1] = 2;
        map->gridData[0][2] = 3;
        editor().OnMapdata(map);
    }
    void TearDown() override {
        engine::Input::reset();
        MapUtil::mapData = nullptr;
        ToolsTest::TearDown();
    }
    static MapEditManager& editor() { return MapEditManager::Instance(); }
    // Dereferences the editor's current map, so it must not be called once a test has set
    // curMapData to null.
    MapData& map() { return *editor().curMapData; }
    static engine::Color32 mask(int x, int y) { return editor().mapDataMask->getPixel(x, y); }
    // Counts the pen cells with a non-zero alpha. Even the faintest pen colour, with alpha 0.2, is
    // counted.
    static int penCells() {
        int cells = 0;
        for (const auto& row : editor().penColorArray) {
            for (const auto& color : row) cells += color.a != 0;
        }
        return cells;
    }
    // One frame of painting with the left button held over cell (x, y).
    static void paintAt(int x, int y) {
        engine::Input::pressMouseButton(0);
        // A cell is 0.3 units wide and the extra 0.1 keeps the point clear of the cell border:
        // cell 10 gives 3.1, and 3.1 / 0.3 = 10.33 falls back to 10.
        editor().updateSetMask({x * 0.3f + 0.1f, 0, y * 0.3f + 0.1f});
        engine::Input::endFrame();
        engine::Input::releaseMouseButton(0);
        engine::Input::endFrame();
    }
};

constexpr engine::Color32 kRed{255, 0, 0, 128};
constexpr engine::Color32 kBlue{0, 0, 255, 128};
constexpr engine::Color32 kBlack{0, 0, 0, 128};
constexpr engine::Color32 kClear{0, 0, 0, 0};

TEST_F(MaskPaintingTest, TheMaskAndPenLieUnderMapRootWithThePickCollider) {
    engine::GameObject* root = engine::GameObject::find("MapRoot");
    ASSERT_TRUE(editor().mapDataObject);
    EXPECT_EQ(editor().mapDataObject->transform()->parent(), root->transform());
    // The mask spans 1024 pixels of 0.3 units, which is 307.2, and sits at half of that, 153.6.
    // The pen's 9.6 is 32 cells of 0.3.
    EXPECT_FLOAT_EQ(editor().mapDataObject->transform()->localScale().x, 307.2f);
    EXPECT_FLOAT_EQ(editor().mapDataObject->transform()->localPosition().z, 153.6f);
    EXPECT_FLOAT_EQ(editor().mapPenObject->transform()->localScale().x, 9.6f);
    auto* collider = root->getComponent<engine::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_FLOAT_EQ(collider->center().x, 153.6f);
    EXPECT_EQ(editor().mapDataMask->width(), 1024);
    EXPECT_EQ(editor().penSize, 3);
}

TEST_F(MaskPaintingTest, ANewMapIsShownBySingleFlagColours) {
    EXPECT_EQ(mask(0, 0), kRed);
    EXPECT_EQ(mask(1, 0), kBlue);
    // The value 3 is flags 1 and 2 together, which matches neither single-flag colour.
    EXPECT_EQ(mask(2, 0), kBlack) << "combined flags have no colour of their own";
    EXPECT_EQ(mask(3, 0), kClear);
}

TEST_F(MaskPaintingTest, PenFootprintsAreDiscs) {
    const struct {
        int radius;
        int cells;
    } cases[] = {{0, 1}, {3, 29}, {23, 1024}};
    editor().UpdatePenColor(1, 1);
    for (const auto& c : cases) {
        editor().UpdatePenSize(c.radius, false);
        EXPECT_EQ(penCells(), c.cells) << c.radius;
    }
}

TEST_F(MaskPaintingTest, PenColoursFollowTheFlagAndArea) {
    const struct {
        int flag, area;
        engine::Color expected;
    } cases[] = {
        {3, 1, {1, 0, 0, 0.5f}},        {2, 1, {0, 0, 1, 0.5f}},
        {4, 1, {0, 1, 0, 0.5f}},        {8, 1, {1, 1, 0, 0.5f}},
        {0, 10, {0.5f, 0.5f, 1, 0.5f}}, {0, 7, {0.5f, 0.5f, 1, 0.5f}},
        {0, 0, {0.5f, 0.5f, 1, 0.2f}},
    };
    for (const auto& c : cases) {
        editor().UpdatePenColor(c.flag, c.area);
        EXPECT_FLOAT_EQ(editor().penColor.r, c.expected.r) << c.flag << "/" << c.area;
        EXPECT_FLOAT_EQ(editor().penColor.b, c.expected.b) << c.flag << "/" << c.area;
        EXPECT_FLOAT_EQ(editor().penColor.a, c.expected.a) << c.flag << "/" << c.area;
    }
    editor().UpdatePenSize(0, false);
    // The loop ended on the pair 0 and 0, so this call repeats the current settings and the
    // one-cell footprint has to survive it.
    editor().UpdatePenColor(0, 0);
    EXPECT_EQ(penCells(), 1) << "the same settings rebuild nothing";
}

TEST_F(MaskPaintingTest, PaintingWritesFlagsAreasAndTheMask) {
    editor().UpdatePenSize(0, false);
    editor().UpdatePenColor(3, 6);
    paintAt(10, 10);
    EXPECT_EQ(map().getFlag(10, 10), 3);
    EXPECT_EQ(map().getAreaFlag(10, 10), 6);
    // Painting puts the pen's colour into the mask, and the pen for flag 3 is red. Handing the map
    // over again redraws the mask from the stored flags, where 3 is a combination and shows black.
    EXPECT_EQ(mask(10, 10), kRed);
    EXPECT_EQ(map().getFlag(11, 10), 0);
    editor().OnMapdata(editor().curMapData);
    EXPECT_EQ(mask(10, 10), kBlack);

    editor().UpdatePenColor(0, -2);  // the eraser
    paintAt(10, 10);
    EXPECT_EQ(map().getFlag(10, 10), 0);
    EXPECT_EQ(map().getAreaFlag(10, 10), -2);
    EXPECT_EQ(mask(10, 10), kClear);

    editor().updateSetMask({3, 0, 3});  // no button held
    EXPECT_EQ(map().getFlag(10, 10), 0);
}

TEST_F(MaskPaintingTest, TheRightButtonLogsTheShownCell) {
    // The log describes the map held by MapUtil, so that must be set first. The position falls in
    // cell (0, 0), whose flag is 1 and whose area is 0.
    MapUtil::mapData = editor().curMapData;
    std::vector<std::string> lines;
    const auto listener = engine::Log::addListener([&](const std::string& text, const std::string&,
                                                       engine::LogType) { lines.push_back(text); });
    engine::Input::pressMouseButton(1);
    editor().updateSetMask({0.1f, 0, 0.1f});
    // The listener writes to a local vector through a reference, so it has to be removed before
    // the test returns.
    engine::Log::removeListener(listener);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Area:0 WalkFlag:1"), lines.end());
}

TEST_F(MaskPaintingTest, ResetBlocksEveryCellAndWithoutAMapNothingIsPainted) {
    editor().resetMapMask();
    EXPECT_EQ(map().getFlag(39, 29), 1);
    // The reset fills the whole texture, including pixels far outside the 40 x 30 cells of the
    // map.
    EXPECT_EQ(mask(1023, 1023), kRed);

    editor().curMapData = nullptr;
    editor().UpdatePenColor(4, 1);
    paintAt(5, 5);
    editor().resetMapMask();
    // Flag 4 would paint green, so a pixel that is still red shows that the stroke was ignored
    // without a map.
    EXPECT_EQ(mask(5, 5), kRed);
}

}  // namespace
