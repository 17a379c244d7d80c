/*
 * Checks the angle, direction, normal and distance helpers against tables of worked values, with
 * zero-length vectors, coincident points and turns across 0 degrees among them.
 */
#include "core/QOR_MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using engine::Vector2;

namespace {

TEST(QOR_MathUtilTest, TurnStepTakesTheShorterWayAndStopsAtTheTarget) {
    const std::tuple<int, int, int, int> cases[] = {
        {350, 10, 15, 5},    // start becomes -10
        {10, 350, 15, 355},  // start becomes 370
        {0, 180, 15, 15},    // exactly half a turn is not wrapped
        {90, 95, 15, 95},   {95, 90, 15, 90}, {720, 90, 30, 30}, {-350, 0, 5, 5}, {0, 0, 15, 0},
    };
    // Whole turns are taken out first: 720 counts as 0 and steps to 30, while -350 counts as 10
    // and steps back to 5.
    for (auto [start, target, step, expected] : cases) {
        EXPECT_EQ(QOR_MathUtil::getAngleApproach(start, target, step), expected)
            << start << " -> " << target;
    }
}

TEST(QOR_MathUtilTest, DirectionsInDegrees) {
    const std::pair<Vector2, float> degrees[] = {{{1, 0}, 0},    {{0, 1}, 90}, {{-1, 0}, 180},
                                                 {{0, -1}, 270}, {{0, 0}, 90}, {{1, -1}, 315}};
    for (auto [dir, expected] : degrees) {
        EXPECT_NEAR(QOR_MathUtil::Vector2Degree(dir), expected, 1e-3) << dir.x << "," << dir.y;
    }
    // The sign depends on the order: counterclockwise from the first vector to the second is
    // negative, clockwise positive. A zero vector gives 90.
    EXPECT_NEAR(QOR_MathUtil::angle({1, 0}, {0, 1}), -90, 1e-4);
    EXPECT_NEAR(QOR_MathUtil::angle({0, 1}, {1, 0}), 90, 1e-4);
    EXPECT_NEAR(QOR_MathUtil::angle({1, 0}, {0, 0}), 90, 1e-4);

    Vector2 up = QOR_MathUtil::Degree2Vector(90);
    // Pi/2 rounded to float lies slightly above the true value, so its cosine is a tiny negative
    // number and not 0.
    EXPECT_FLOAT_EQ(up.x, -4.371139e-8f);
    EXPECT_FLOAT_EQ(up.y, 1);
}

TEST(QOR_MathUtilTest, LineNormalsPointLeft) {
    const std::tuple<Vector2, Vector2, Vector2> cases[] = {
        {{0, 0}, {1, 0}, {0, 1}},
        {{0, 0}, {0, 1}, {-1, 0}},
        {{2, 2}, {2, 2}, {0, 1}},
        {{0, 0}, {-3, 0}, {0, -1}},
        {{1, 1}, {2, 2}, {-0.70710677f, 0.70710677f}},
    };
    // The normal is the unit direction turned a quarter to the left, (dx, dy) to (-dy, dx).
    // Coincident points have no direction and yield (0, 1).
    for (auto [p1, p2, normal] : cases) {
        Vector2 n = QOR_MathUtil::getLineNormal(p1, p2);
        EXPECT_NEAR(n.x, normal.x, 1e-6);
        EXPECT_NEAR(n.y, normal.y, 1e-6);
    }
}

TEST(QOR_MathUtilTest, DistancesAndRadians) {
    EXPECT_DOUBLE_EQ(QOR_MathUtil::getDistanceByTwoPoint({1, 1}, {4, 5}), 5);
    EXPECT_NEAR(QOR_MathUtil::getRadiansByXY(0, 0, -1, 0), M_PI, 1e-6);
    // The angle belongs to the second point minus the first, here (0, -1), which points straight
    // down.
    EXPECT_NEAR(QOR_MathUtil::getRadiansByPoint({1, 1}, {1, 0}), -M_PI / 2, 1e-7);
    EXPECT_DOUBLE_EQ(QOR_MathUtil::getAngle(M_PI), 180);
    EXPECT_FLOAT_EQ(QOR_MathUtil::dotVector2({1, 2}, {3, -4}), -5);
}

}  // namespace
