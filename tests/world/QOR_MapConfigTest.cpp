/*
 * Checks the sizing arithmetic behind the map view. A screen size goes through updateScreen into
 * the view, background and on-screen slice counts, a MapData goes through rest() into the slice
 * counts of the whole map, and updateViewRange turns a look-at point into the visible rectangle.
 * Headings between points are checked as well. The results live in static members shared by all
 * tests, so the fixture resets them around each one.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/GlobalVar.h"
#include "engine/platform/Application.h"
#include "support/LogCapture.h"
#include "world/MapData.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_SceneRange.h"

namespace {

class QOR_MapConfigTest : public ::testing::Test {
  protected:
    // Reset on both sides: before, against values left by other tests, and after, so that this
    // test leaves none behind.
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        QOR_MapConfig::reset();
        QOR_SceneRange::reset();
        engine::Application::reset();
        GlobalVar::reset();
    }
};

TEST_F(QOR_MapConfigTest, CameraConstantsAndStartValues) {
    // The angle is in radians and equals 32 degrees; CAM_SIN and CAM_TAN are its sine and tangent.
    EXPECT_DOUBLE_EQ(QOR_MapConfig::CAM_ANGLE_R, 0.5585053606381855);
    EXPECT_DOUBLE_EQ(QOR_MapConfig::CAM_SIN, 0.5299192642332049);
    EXPECT_FLOAT_EQ(QOR_MapConfig::CAM_TAN, 0.6248693f);
    EXPECT_FLOAT_EQ(QOR_MapConfig::CAM_DIFF_Z, -0.7013383f);
    EXPECT_FLOAT_EQ(QOR_MapConfig::sliceHeight, 5.7744646f);
    EXPECT_FLOAT_EQ(QOR_MapConfig::cellWidth, 0.3f);
    EXPECT_EQ(QOR_MapConfig::imageCol, 20);
    EXPECT_EQ(QOR_MapConfig::bgWidth, 30);
    EXPECT_FALSE(QOR_MapConfig::isInitMap);
    EXPECT_EQ(QOR_MapConfig::uiroot[0], "UI Root (2D)");
}

// Views are in units of 100 reference pixels. At 2340x1080 the height sets the ratio, 1080 / 810 =
// 4/3, and the view widens to 2340 / (4/3) / 100 = 17.55. At 1600x1200 the width sets it, 1600 /
// 1440, and the view stays 14.4 by 8.1. Slice counts round up: 17.55 / 3.06 = 5.7 gives 6 columns.
TEST_F(QOR_MapConfigTest, ScreenKeepsReferenceWidthOrHeight) {
    struct Case {
        int w, h;
        float ratio, viewWidth, viewHeight;
        int bgWidth, bgHeight, sliceCols, sliceRows;
    } cases[] = {
        // 16:9 takes the wide branch; background by width since 14.4 / 8.1 is just under 1.7778.
        {1920, 1080, 4.0f / 3, 14.4f, 8.1f, 1440, 800, 5, 2},
        {1600, 1200, 1600.0f / 1440, 14.4f, 8.1f, 1440, 800, 5, 2},
        {2340, 1080, 4.0f / 3, 17.55f, 8.1f, 1400, 810, 6, 2},
        {1440, 810, 1, 14.4f, 8.1f, 1440, 800, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine::Application::setScreenSize(c.w, c.h);
        QOR_MapConfig::updateScreen();
        EXPECT_FLOAT_EQ(GlobalVar::scaleRatio, c.ratio);
        EXPECT_FLOAT_EQ(QOR_MapConfig::V_width, c.viewWidth);
        EXPECT_FLOAT_EQ(QOR_MapConfig::V_height, c.viewHeight);
        // Truncated from single-precision products such as 14.399999 x 100.
        EXPECT_NEAR(QOR_MapConfig::bgWidth, c.bgWidth, 1);
        EXPECT_NEAR(QOR_MapConfig::bgHeight, c.bgHeight, 1);
        EXPECT_EQ(QOR_MapConfig::screenImageCol, c.sliceCols);
        EXPECT_EQ(QOR_MapConfig::screenImageRow, c.sliceRows);
    }
}

TEST_F(QOR_MapConfigTest, AScreenWithoutAreaKeepsTheLastGoodViews) {
    LogCapture log;
    // A good size first, giving values that differ from the 16:9 ones, so that falling back to
    // defaults would be noticed.
    engine::Application::setScreenSize(2340, 1080);
    QOR_MapConfig::updateScreen();
    for (auto [w, h] : {std::pair{0, 1080}, std::pair{2340, 0}, std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Application::setScreenSize(w, h);
        QOR_MapConfig::updateScreen();
        EXPECT_FLOAT_EQ(GlobalVar::scaleRatio, 4.0f / 3);
        EXPECT_FLOAT_EQ(QOR_MapConfig::V_width, 17.55f);
        EXPECT_FLOAT_EQ(QOR_MapConfig::V_height, 8.1f);
        EXPECT_EQ(QOR_MapConfig::screenImageCol, 6);
        EXPECT_EQ(QOR_MapConfig::screenImageRow, 2);
        EXPECT_NEAR(QOR_MapConfig::bgHeight, 810, 1);
    }
    // Delivered before counting. Three lines are one for each refused size, leaving none for the
    // good update.
    engine::Log::deliverPending();
    EXPECT_EQ(log.lines.size(), 3u);
}

MapData mapOfSize(int width, int height, int tileSize = 256) {
    MapData map;
    map.gridWidth = width;
    map.gridHeight = height;
    map.tileSize = tileSize;
    map.cellWidth = 40;
    map.cellHeight = 25;
    return map;
}

// A slice is 3.06 wide for 256 pixel tiles and 6.12 for 512, and its height is the width divided
// by CAM_SIN. A further slice is added only when the remainder exceeds a tenth: 5530 pixels are
// 55.3 / 3.06 = 18.07 columns and stay at 18, while 5540 make 18.10 and need 19.
TEST_F(QOR_MapConfigTest, MapGetsSliceCountsWithATenthOfASliceToSpare) {
    struct Case {
        int width, height, tileSize;
        int columns, rows;
    } cases[] = {
        {6000, 1000, 256, 20, 2},  // 19.6 columns; 1.73 rows
        {5530, 577, 256, 18, 1},   // 18.07 columns; 0.9992 rows rounds up to 1
        {5540, 635, 256, 19, 1},   // 18.10 columns; 1.0997 rows stays 1
        {6120, 1155, 512, 10, 1},  // 10 columns of 6.12 exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        MapData map = mapOfSize(c.width, c.height, c.tileSize);
        map.rest();
        EXPECT_EQ(QOR_MapConfig::imageCol, c.columns);
        EXPECT_EQ(QOR_MapConfig::imageRow, c.rows);
        EXPECT_FLOAT_EQ(QOR_MapConfig::width, c.width * 0.01f);
        EXPECT_TRUE(QOR_MapConfig::isInitMap);
    }
    // From here on the values are those of the last map, with 512 pixel tiles: 6.12 / 0.52992 =
    // 11.549.
    EXPECT_FLOAT_EQ(QOR_MapConfig::sliceWidth, 6.12f);
    EXPECT_NEAR(QOR_MapConfig::sliceHeight, 11.549, 0.001);
    EXPECT_FLOAT_EQ(QOR_MapConfig::cellWidth, 0.4f);
    EXPECT_FLOAT_EQ(QOR_MapConfig::cellHeight, 0.25f);
    // The screen count rounds up without the tenth to spare: 2.09 becomes 3.
    EXPECT_EQ(QOR_MapConfig::screenImageCol, 3);  // 12.8 / 6.12
}

// Fractions are not rounded downwards: -11.31 gives -11 and -57.29 gives -57. Straight left is 180
// rather than -180, and two equal points give 0.
TEST_F(QOR_MapConfigTest, HeadingsInWholeDegrees) {
    struct Case {
        float x, y;
        int degrees;
    } cases[] = {{1, 1, 45}, {-1, -1, -135}, {0, 0, 0},     {-1, 0, 180},
                 {0, 1, 90}, {0, -1, -90},   {1, 0.2f, 11}, {1, -0.2f, -11}};
    for (const Case& c : cases) {
        EXPECT_EQ(QOR_MapConfig::getDirectionByPoint({0, 0}, {c.x, c.y}), c.degrees)
            << c.x << "," << c.y;
    }
    EXPECT_EQ(QOR_MapConfig::getDirectionByXY(5, 5, 6, 6), 45);
    EXPECT_EQ(QOR_MapConfig::getDirectionByRadians(-0.9999), -57);
}

TEST_F(QOR_MapConfigTest, ViewRangesAreHalfOpenAroundTheLookAtPoint) {
    // Half of each size is taken off the look-at point: x is 20 - 5 = 15, and y is 30 - 3 - 0.70 =
    // 26.30, lowered further by CAM_DIFF_Z.
    QOR_MapConfig::M_width = 10;
    QOR_MapConfig::M_height = 6;
    QOR_SceneRange::updateViewRange(20, 30);
    const ViewRect& view = QOR_SceneRange::viewRange;
    EXPECT_FLOAT_EQ(view.x, 15);
    EXPECT_FLOAT_EQ(view.y, 30 - (3 - QOR_MapConfig::CAM_DIFF_Z));
    EXPECT_FLOAT_EQ(view.width, 10);
    EXPECT_FLOAT_EQ(view.height, 6);
    EXPECT_FLOAT_EQ(QOR_SceneRange::viewVec.x, 20);

    float top = view.y + view.height;
    // The lower left corner belongs to the view, the right and top edges do not.
    EXPECT_TRUE(QOR_SceneRange::isInView(view.x, view.y));
    EXPECT_FALSE(QOR_SceneRange::isInView(25, top));
    EXPECT_FALSE(QOR_SceneRange::isInView(view.x + view.width, view.y));
    EXPECT_FALSE(QOR_SceneRange::isInView(14.99f, 30));

    // The setting view is 2 units larger on every side, so x runs from 13 up to but not including
    // 27.
    EXPECT_TRUE(QOR_SceneRange::isInSettingView(13, view.y - 2));
    EXPECT_TRUE(QOR_SceneRange::isInSettingView(26.9f, top + 1.9f));
    EXPECT_FALSE(QOR_SceneRange::isInSettingView(27, 30));
    EXPECT_FALSE(QOR_SceneRange::isInSettingView(20, top + 2));
}

}  // namespace
