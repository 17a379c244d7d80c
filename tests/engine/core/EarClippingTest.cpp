/*
 * Checks triangulation by area, so that any valid way of cutting an outline passes. The flat form
 * returns indices into the outline; the form with holes returns the corner points themselves. In
 * both, three entries in a row make a triangle, wound clockwise.
 */
#include "engine/core/EarClipping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::EarClipping;
using engine::Vector2;
using engine::Vector3;

// Signed: positive for counter-clockwise corners, negative for clockwise. (0,0), (2,0), (2,2)
// gives 2.
float area(Vector2 a, Vector2 b, Vector2 c) {
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

TEST(EarClippingTest, SimpleOutlinesOfEitherWindingCoverTheirArea) {
    const struct {
        const char* name;
        std::vector<Vector2> outline;
        float area;
    } cases[] = {
        {"square ccw", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 4},
        {"square cw", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, 4},
        {"L shape", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 5},
        {"straight points", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, 2},
    };
    for (const auto& c : cases) {
        const auto triangles = EarClipping::triangulate(c.outline);
        ASSERT_TRUE(triangles) << c.name;
        ASSERT_EQ(triangles->size() % 3, 0u) << c.name;
        float total = 0;
        for (std::size_t i = 0; i < triangles->size(); i += 3) {
            const float a = area(c.outline[(*triangles)[i]], c.outline[(*triangles)[i + 1]],
                                 c.outline[(*triangles)[i + 2]]);
            // Strictly below zero, so not even the outline with points along a straight edge may
            // give a flat triangle.
            EXPECT_LT(a, 0) << c.name << ": clockwise";
            total -= a;
        }
        EXPECT_FLOAT_EQ(total, c.area) << c.name;
    }
    // Two points make no triangle, and three on one line enclose nothing; both are refused.
    EXPECT_FALSE(EarClipping::triangulate(std::vector<Vector2>{{0, 0}, {1, 1}}));
    EXPECT_FALSE(EarClipping::triangulate(std::vector<Vector2>{{0, 0}, {1, 1}, {2, 2}}));
}

TEST(EarClippingTest, HolesAreCutOut) {
    // The outline lies at height -0.1 and the holes at 0, which shows whose height the corners
    // take. The holes are wound in opposite directions, so either winding must work.
    const std::vector<Vector3> outer = {{0, -0.1f, 0}, {6, -0.1f, 0}, {6, -0.1f, 6}, {0, -0.1f, 6}};
    const std::vector<std::vector<Vector3>> holes = {
        {{1, 0, 1}, {1, 0, 2}, {2, 0, 2}, {2, 0, 1}},
        {{4, 0, 4}, {5, 0, 4}, {5, 0, 5}, {4, 0, 5}},
    };
    const auto corners = EarClipping::triangulate(outer, holes);
    ASSERT_TRUE(corners);
    ASSERT_EQ(corners->size() % 3, 0u);
    float total = 0;
    for (std::size_t i = 0; i < corners->size(); i += 3) {
        const Vector3 a = (*corners)[i], b = (*corners)[i + 1], c = (*corners)[i + 2];
        EXPECT_FLOAT_EQ(a.y, -0.1f);
        const float t = area({a.x, a.z}, {b.x, b.z}, {c.x, c.z});
        // Flat triangles are let through here, unlike in the test above.
        EXPECT_LE(t, 0);
        total -= t;
        // The area is measured over x and z, so this point's y holds a z.
        const Vector2 centre{(a.x + b.x + c.x) / 3, (a.z + b.z + c.z) / 3};
        const bool inHole = (centre.x > 1 && centre.x < 2 && centre.y > 1 && centre.y < 2) ||
                            (centre.x > 4 && centre.x < 5 && centre.y > 4 && centre.y < 5);
        EXPECT_FALSE(inHole);
    }
    // A 6 by 6 square less two holes of area 1 is 34; overlaps or gaps would shift the sum.
    EXPECT_NEAR(total, 36 - 2, 1e-4);
}

}  // namespace
