/*
 * Checks how a scene's map is loaded and how its slices follow the view, using map folders, tables
 * and pictures put into the test's package. A test first prepares its files, then loads the scene,
 * which works through the map file and its pictures up to the mapLoaded event, and then sets a
 * view range, from which the slices are built. The slices are read back by column and row together
 * with their materials. The order matters: files must be in place, or removed, before the load
 * that is to meet them, and a slice can be looked up once a view update has built it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "world/MapDrawFixture.h"
#include "world/MapMoveBg.h"
#include "world/QOR_MapItem.h"

namespace {

// One scene's background settings with the result expected from them. A null skybg or movebg
// leaves that setting out, and a null warning means that the log is not looked at. The cases with
// refused settings list no pictures and still expect the progress of a plain map.
struct LookCase {
    const char* name;
    const char* skybg;
    const char* movebg;
    std::vector<std::string> pictures;
    std::vector<int> progress;
    std::string_view look;
    const char* warning;
};

}  // namespace

// The progress values show which steps ran: a plain map reports 50 and 80, a sky 50, 60 and 90,
// three backgrounds 50, 70, 80 and 90. Refused settings, such as four backgrounds, a sky with four
// fields instead of five or a width that is not a number, must fall back to the plain look and its
// two steps and still finish the load.
TEST_F(MapDrawTest, EachSceneLookEndsTheChainWithItsProgressAndSliceLook) {
    const std::vector<LookCase> cases = {
        {"plain", nullptr, nullptr, {}, {50, 80}, QOR_MapItem::kPlainLook, nullptr},
        {"transparent", "transparent", nullptr, {}, {50, 80}, QOR_MapItem::kBlendLook, nullptr},
        {"sky",
         "sky.webp,512,512,0,0",
         nullptr,
         {"sky.webp"},
         {50, 60, 90},
         QOR_MapItem::kSkyLook,
         nullptr},
        {"three backgrounds",
         nullptr,
         "a.webp|b.webp|c.webp,512,512,1,2,2,10",
         {"a.webp", "b.webp", "c.webp"},
         {50, 70, 80, 90},
         QOR_MapItem::kMovingLook,
         nullptr},
        {"four backgrounds",
         nullptr,
         "a.webp|b.webp|c.webp|d.webp,512,512,1,2,2,10",
         {},
         {50, 80},
         QOR_MapItem::kPlainLook,
         "图片数量控制在1-3内"},
        {"short settings",
         "sky.webp,512,512,0",
         "a.webp,512,512,1,2,2",
         {},
         {50, 80},
         QOR_MapItem::kPlainLook,
         nullptr},
        {"sky size not a number",
         "sky.webp,wide,512,0,0",
         nullptr,
         {},
         {50, 80},
         QOR_MapItem::kPlainLook,
         "skybg"},
        {"background speed not a number",
         nullptr,
         "a.webp,512,512,fast,2,2,10",
         {},
         {50, 80},
         QOR_MapItem::kPlainLook,
         "movebg"},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetMaps();
        sceneRow(1001, c.skybg, c.movebg);
        // The loop variable hides the fixture's method of the same name, hence the explicit this.
        for (const std::string& picture : c.pictures) this->picture(1001, picture, 64);
        // Cleared after the preparation and right before the load, so the log text and the single
        // mapLoaded below belong to this case alone.
        problems.clear();
        heard.clear();
        const std::vector<int> seen = load(1001);
        EXPECT_EQ(seen, c.progress);
        EXPECT_EQ(heardCount("mapLoaded"), 1);
        if (c.warning) {
            EXPECT_TRUE(logged(c.warning));
        }
        viewAt(0, 0);
        // Asserted rather than expected, because the next line dereferences the slice.
        ASSERT_NE(draw->slice(0, 0), nullptr);
        engine::Material* material = draw->slice(0, 0)->material();
        EXPECT_EQ(material->shaderName(), c.look);
        if (c.look == QOR_MapItem::kMovingLook) {
            EXPECT_NE(draw->slice(0, 0)->go()->getComponent<MapMoveBg>(), nullptr);
            EXPECT_NE(material->getTexture("_Bg3"), nullptr);
        }
        if (c.look == QOR_MapItem::kSkyLook) {
            EXPECT_NE(material->getTexture("_ConTex"), nullptr);
        }
    }
}

// A picture that cannot be loaded must not hold up the chain: mapLoaded still comes exactly once
// and the slices take the plain look. With two backgrounds one failure is enough to give up the
// moving look, even though a.webp is there.
TEST_F(MapDrawTest, AFailedPictureOfTheChainStillEndsInMapLoaded) {
    struct Case {
        const char* name;
        const char* skybg;
        const char* movebg;
        std::vector<std::string> present;
        bool miniMap;
        std::string_view look;
    };
    const std::vector<Case> cases = {
        {"missing sky", "sky.webp,512,512,0,0", nullptr, {}, true, QOR_MapItem::kPlainLook},
        {"one of two backgrounds missing",
         nullptr,
         "a.webp|b.webp,512,512,1,2,2,10",
         {"a.webp"},
         true,
         QOR_MapItem::kPlainLook},
        {"missing mini map", nullptr, nullptr, {}, false, QOR_MapItem::kPlainLook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetMaps();
        sceneRow(1001, c.skybg, c.movebg);
        for (const std::string& picture : c.present) this->picture(1001, picture, 64);
        // Taken out before the load, so that the request for the mini map fails.
        if (!c.miniMap) std::filesystem::remove(packageDir() / mapFile(1001, "s1001_s.webp"));
        heard.clear();
        load(1001);
        EXPECT_EQ(heardCount("mapLoaded"), 1);
        viewAt(0, 0);
        ASSERT_NE(draw->slice(0, 0), nullptr);
        engine::Material* material = draw->slice(0, 0)->material();
        EXPECT_EQ(material->shaderName(), c.look);
        if (!c.miniMap) {
            // Without a mini map the slice has nothing to be cut from, so it shows the shared
            // blank texture.
            EXPECT_EQ(material->mainTexture(), QOR_MapItem::m_nullTexture());
        }
        // The background that did load must not stay in the list either when its partner failed.
        EXPECT_TRUE(draw->_moveBgRes.empty());
    }
}

// Unlike a missing picture, a missing map file ends the load: no mapLoaded comes, and a dialog
// opens. The flag mapEnter starts at 1 so that its fall to 0 can be seen.
TEST_F(MapDrawTest, AFailedMapFileIsLoggedAndOffersANewLogin) {
    GlobalVar::mapEnter = 1;
    std::filesystem::remove(packageDir() / "maps/s1001/s1001.mpt");
    draw->loadMap(1001);
    pumpLoader();
    EXPECT_EQ(heardCount("mapLoaded"), 0);
    EXPECT_TRUE(logged("地图文件加载失败:")) << "with the file";
    EXPECT_TRUE(logged("s1001/s1001.mpt"));
    EXPECT_TRUE(TipDialog::IsOpen());
    // The lost connection's new-login road: the session is over.
    EXPECT_EQ(GlobalVar::mapEnter, 0);
}

// In the editor the dialog leads to a second attempt instead of a new login. The file has to be
// written back before the dialog is confirmed, because the confirmation starts the load that reads
// it.
TEST_F(MapDrawTest, InTheMapEditorAFailedMapFileIsOfferedAgain) {
    GlobalVar::MapEditMode = true;
    std::filesystem::remove(packageDir() / "maps/s1001/s1001.mpt");
    draw->loadMap(1001);
    pumpLoader();
    EXPECT_TRUE(TipDialog::IsOpen());
    frame();
    // An empty folder description takes the defaults: id 1001, 8 columns and 6 rows.
    writeMap({});
    confirmDialog();
    pumpLoader();
    EXPECT_EQ(heardCount("mapLoaded"), 1);
    EXPECT_EQ(MapUtil::mapData->mapId, 1001);
    GlobalVar::MapEditMode = false;
}

// Scene 1002 names 1001 as its source, so both scenes use the map data of 1001.
TEST_F(MapDrawTest, AMapFileIsReadOnceAndSharedByScenesOfOneSource) {
    table("scenes_cfg", R"({"1001": {}, "1002": {"src_id": 1001}})");
    load(1001);
    const auto first = MapUtil::mapData;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mapId, 1001);
    // With the file gone the second load can succeed only from the data already held; the
    // comparison below then checks that it is the same object, not an equal copy.
    std::filesystem::remove(packageDir() / "maps/s1001/s1001.mpt");
    load(1002);
    EXPECT_EQ(MapUtil::mapData, first);
    EXPECT_EQ(QOR_MapRes::getInstace().getMapData(1001), first);
    EXPECT_EQ(heardCount("mapLoaded"), 2);
    EXPECT_EQ(QOR_MapConfig::imageCol, 8);
    EXPECT_EQ(QOR_MapConfig::imageRow, 6);
}

// The name and path put the row before the column, so column 7 and row 3 give 3_7. The object
// stands at the middle of its slice, hence 7.5 widths and 3.5 heights.
TEST_F(MapDrawTest, ASliceIsNamedPlacedAndCutFromTheMiniMap) {
    writeMap({.id = 1001, .columns = 10, .rows = 6, .deleted = {}});
    load(1001);
    viewColumns(6, 8, 2, 4);
    QOR_MapItem* item = draw->slice(7, 3);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->go()->name(), "s1001_3_7");
    EXPECT_EQ(item->go()->layer(), 2);
    const engine::Vector3 at = item->go()->transform()->localPosition();
    EXPECT_FLOAT_EQ(at.x, 7.5f * QOR_MapConfig::sliceWidth);
    EXPECT_FLOAT_EQ(at.z, 3.5f * QOR_MapConfig::sliceHeight);
    engine::Material* material = item->material();
    EXPECT_FLOAT_EQ(material->mainTextureOffset().x, 7 * draw->rateX);
    // Rows count from the top but texture offsets from the bottom, so the lower edge of row 3 lies
    // at 1 - (3 + 1) * rateY.
    EXPECT_FLOAT_EQ(material->mainTextureOffset().y, 1 - 4 * draw->rateY);
    EXPECT_FLOAT_EQ(material->mainTextureScale().x, draw->rateX);
    EXPECT_EQ(item->resPath, "maps/s1001/s1001_3_7.webp");
    // The state is 1 while the slice's own picture is requested but has not arrived; the loader
    // has not been pumped since the view was set.
    EXPECT_EQ(item->loadState, 1);
}

// A slice that leaves the view is kept hidden or destroyed by its distance from the first visible
// column and row, not from the nearest edge. The first view holds 5 columns by 4 rows, which makes
// 20 slices.
TEST_F(MapDrawTest, PanningBuildsHidesNearAndDestroysFarSlicesFromTheFirstColumnAndRow) {
    writeMap({.id = 1001, .columns = 12, .rows = 10, .deleted = {}});
    load(1001);
    viewColumns(3, 7, 2, 5);
    EXPECT_EQ(draw->sliceCount(), 20u);

    // The view now starts at column 4 and row 2. Rows 2 and 3 of column 3 are at most one step
    // away in each direction and are only hidden; rows 4 and 5 are two or more rows away and are
    // destroyed.
    viewColumns(4, 8, 2, 5);
    for (int row = 2; row <= 5; ++row) EXPECT_NE(draw->slice(8, row), nullptr) << row;
    ASSERT_NE(draw->slice(3, 2), nullptr);
    ASSERT_NE(draw->slice(3, 3), nullptr);
    EXPECT_FALSE(draw->slice(3, 2)->go()->activeSelf());
    EXPECT_FALSE(draw->slice(3, 3)->go()->activeSelf());
    EXPECT_EQ(draw->slice(3, 4), nullptr);
    EXPECT_EQ(draw->slice(3, 5), nullptr);

    // Going back two columns makes column 2 the first. Column 7 borders the last visible column
    // but is five away from the first, so it is destroyed like column 8.
    viewColumns(2, 6, 2, 5);
    for (int row = 2; row <= 5; ++row) {
        EXPECT_EQ(draw->slice(7, row), nullptr) << row;
        EXPECT_EQ(draw->slice(8, row), nullptr) << row;
        EXPECT_TRUE(draw->slice(2, row)->go()->activeSelf()) << row;
    }
}

// The half unit keeps the edges off the slice borders, where rounding could choose either
// neighbour. The view runs from inside column 4 and row 4 to inside column 6 and row 6. With a
// margin of 1 the columns become 3 to 6, while the rows become 3 to 5: the last row moves back by
// one instead of forward.
TEST_F(MapDrawTest, TheViewMarginWidensColumnsButIsTakenOffBothRowEnds) {
    writeMap({.id = 1001, .columns = 12, .rows = 10, .deleted = {}});
    load(1001);
    draw->_VIEWOFFST = 1;
    const float sw = QOR_MapConfig::sliceWidth;
    const float sh = QOR_MapConfig::sliceHeight;
    QOR_SceneRange::viewRange = {4 * sw + 0.5f, 4 * sh + 0.5f, 2 * sw, 2 * sh};
    draw->updateView(false);
    EXPECT_EQ(draw->_viewRange.x, 3);
    EXPECT_EQ(draw->_viewRange.xMax(), 6);
    EXPECT_EQ(draw->_viewRange.y, 3);
    EXPECT_EQ(draw->_viewRange.yMax(), 5);
}

// A view wholly left of the map, from -40 to -35, builds nothing. One far beyond the other end is
// clamped to the last indices, 11 for 12 columns and 9 for 10 rows.
TEST_F(MapDrawTest, ViewsAtTheEdgesAndLoadAll) {
    writeMap({.id = 1001, .columns = 12, .rows = 10, .deleted = {}});
    load(1001);
    QOR_SceneRange::viewRange = {-40, 2, 5, 5};
    draw->updateView(false);
    EXPECT_EQ(draw->sliceCount(), 0u);

    QOR_SceneRange::viewRange = {1000, 1000, 5, 5};
    draw->updateView(false);
    EXPECT_EQ(draw->_viewRange.xMax(), 11);
    EXPECT_EQ(draw->_viewRange.yMax(), 9);

    // With this switch the view no longer limits what is built: all 12 * 10 = 120 slices appear,
    // and moving to the opposite corner neither adds nor drops any.
    MapDraw::LoadAll = true;
    viewColumns(0, 1, 0, 1);
    EXPECT_EQ(draw->sliceCount(), 120u);
    viewColumns(10, 11, 8, 9);
    EXPECT_EQ(draw->sliceCount(), 120u);
}

// A small move that stays within the same slices must not rebuild them, yet the sky has to shift.
// The slice is remembered before the move, so the same pointer afterwards shows that it was kept,
// while its sky offset differs in both directions.
TEST_F(MapDrawTest, WithinTheSameSlicesOnlyTheSkyMoves) {
    writeMap({.id = 1001, .columns = 12, .rows = 10, .deleted = {}});
    sceneRow(1001, "sky.webp,2000,2000,0,0", nullptr);
    picture(1001, "sky.webp", 64);
    load(1001);
    QOR_MapConfig::M_width = 4;
    QOR_MapConfig::M_height = 4;
    QOR_SceneRange::updateViewRange(10, 10);
    draw->updateView(false);
    const auto count = draw->sliceCount();
    QOR_MapItem* item =
        draw->slice(static_cast<int>(draw->_viewRange.x), static_cast<int>(draw->_viewRange.y));
    ASSERT_NE(item, nullptr);
    const engine::Vector2 before = item->material()->getTextureOffset("_ConTex");
    QOR_SceneRange::updateViewRange(10.2f, 10.1f);
    draw->updateView(false);
    EXPECT_EQ(draw->sliceCount(), count);
    EXPECT_EQ(
        draw->slice(static_cast<int>(draw->_viewRange.x), static_cast<int>(draw->_viewRange.y)),
        item);
    const engine::Vector2 after = item->material()->getTextureOffset("_ConTex");
    EXPECT_NE(before.x, after.x);
    EXPECT_NE(before.y, after.y);
    EXPECT_FLOAT_EQ(item->material()->getTextureScale("_ConTex").x, draw->skyScaleX);
}
