/*
 * Pins down the tolerances, side conventions and edge cases of the 2D geometry helpers. The
 * helpers build on each other: line equality uses the samePoint tolerance, and a triangle hands
 * out its sides as Line2D values. Positive y lies to the right of a line that runs along positive
 * x, and the triangle tests depend on that orientation. The drawing test also uses a global line
 * list, which it clears before and after.
 */
#include <gtest/gtest.h>

#include "PointMatchers.h"
#include "engine/render/DebugDraw.h"
#include "world/Line2D.h"
#include "world/SamePoint.h"
#include "world/Triangle.h"

namespace {

using engine::Vector2;

const Line2D kAlongX({0, 0}, {100, 0});

// The tolerance of 1e-5 applies to the straight distance, not to each axis: (8e-6, -8e-6) is
// rejected although both parts are below it. Both argument orders must agree.
TEST(SamePointTest, PointsCloserThanTheToleranceAreTheSame) {
    struct Case {
        Vector2 a, b;
        bool same;
    } cases[] = {
        {{10, 20}, {10, 20}, true},        // equal
        {{0, 0}, {0, 9e-6f}, true},        // 0.9e-5 apart
        {{0, 0}, {6e-6f, -6e-6f}, true},   // 0.85e-5 apart
        {{0, 0}, {8e-6f, -8e-6f}, false},  // 1.13e-5 apart
        {{0, 0}, {0, 2e-5f}, false},       // 2e-5 apart
        {{100, 0}, {100, 0.01f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(samePoint(c.a, c.b), c.same) << "to " << c.b.x << ", " << c.b.y;
        EXPECT_EQ(samePoint(c.b, c.a), c.same) << "from " << c.b.x << ", " << c.b.y;
    }
}

// The cross product is not divided by the length, so the width of the on-line band depends on the
// segment. At length 100 an offset of 0.01 gives 1.0 and passes, while 0.02 gives 2.0 and does
// not.
TEST(Line2DTest, ClassifiesByRawCrossProductWithinTolerance) {
    struct Case {
        Vector2 point;
        PointClassification expected;
    } cases[] = {
        {{50, 0.01f}, PointClassification::ON_LINE},  // cross product 1.0, within 1.1
        {{50, 0.02f}, PointClassification::RIGHT_SIDE},
        {{50, -0.02f}, PointClassification::LEFT_SIDE},
        {{-500, 0}, PointClassification::ON_LINE},  // beyond the ends, on the line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kAlongX.ClassifyPoint(c.point), c.expected) << c.point.toString();
    }
    // With both ends equal the cross product is 0 for every point, so even a distant one is on the
    // line.
    Line2D point({3, 3}, {3, 3});
    EXPECT_EQ(point.ClassifyPoint({100, -40}), PointClassification::ON_LINE);
}

TEST(Line2DTest, SignedDistanceIsPositiveOnTheRightAndZeroForShortSegments) {
    EXPECT_FLOAT_EQ(kAlongX.SignedDistance({50, 5}), 5);
    EXPECT_FLOAT_EQ(kAlongX.SignedDistance({-20, -7}), -7);
    Line2D unit({0, 0}, {1, 0});
    // At length 1 the result is 0 even for a point 50 away, so 0 does not prove that a point is on
    // the line.
    EXPECT_EQ(unit.SignedDistance({0, 50}), 0);
}

TEST(Line2DTest, LengthAndNormalFollowTheEnds) {
    Line2D line({0, 0}, {3, 4});
    EXPECT_FLOAT_EQ(line.Length(), 5);
    // The normal is (-dy, dx) over the length: (3, 4) gives (-4, 3) / 5. Both values are read
    // before the end moves, so a stale cached one would fail the checks below.
    EXPECT_THAT(line.Normal_Vector(), IsPoint(Vector2{-0.8f, 0.6f}));
    line.SetPointB({0, 10});
    EXPECT_FLOAT_EQ(line.Length(), 10);
    EXPECT_THAT(line.Normal_Vector(), IsPoint(Vector2{-1, 0}));
    EXPECT_THAT(line.VectorBA(), IsPoint(Vector2{0, -10}));
}

TEST(Line2DTest, IntersectionKinds) {
    const Line2D base({0, 0}, {10, 0});
    // A marker value that shows whether the output point was written. Parallel and collinear lines
    // leave it alone; the other kinds store where the infinite lines cross, even outside both
    // segments. A_BISECTS_B means that the line of base cuts the other segment beyond the end of
    // base, and B_BISECTS_A is the reverse.
    const Vector2 untouched{-99, -99};
    struct Case {
        Line2D other;
        LineClassification expected;
        Vector2 point;
    } cases[] = {
        {Line2D({5, -5}, {5, 5}), LineClassification::SEGMENTS_INTERSECT, {5, 0}},
        {Line2D({20, -5}, {20, 5}), LineClassification::A_BISECTS_B, {20, 0}},
        {Line2D({5, 1}, {5, 5}), LineClassification::B_BISECTS_A, {5, 0}},
        {Line2D({20, 1}, {20, 5}), LineClassification::LINES_INTERSECT, {20, 0}},
        {Line2D({0, 1}, {10, 1}), LineClassification::PARALEEL, untouched},
        {Line2D({20, 0}, {30, 0}), LineClassification::COLLINEAR, untouched},
    };
    for (const Case& c : cases) {
        Vector2 point = untouched;
        EXPECT_EQ(base.Intersection(c.other, point), c.expected) << c.other.ToString();
        EXPECT_THAT(point, IsPoint(c.point)) << c.other.ToString();
    }
}

TEST(Line2DTest, EqualsInEitherDirection) {
    Line2D line({0, 0}, {10, 0});
    EXPECT_TRUE(line.Equals(Line2D({10, 0}, {0, 0})));
    EXPECT_TRUE(line.Equals(line.Clone()));
    EXPECT_TRUE(line.Equals(Line2D({0, 5e-6f}, {10, 0})));  // ends within samePoint
    // An offset of 0.01 passes as on the line in ClassifyPoint at length 100, but it is far above
    // the samePoint tolerance.
    EXPECT_FALSE(line.Equals(Line2D({0, 0}, {10, 0.01f})));
    EXPECT_EQ(line.GetHashCode(), line.Clone().GetHashCode());
    EXPECT_EQ(line.ToString(), "Line:(0.0, 0.0)->(10.0, 0.0)");
}

TEST(TriangleTest, PointInsideDependsOnVertexOrder) {
    const Triangle ordered({0, 0}, {100, 0}, {0, 100});
    // The same corners in the other order put the interior on the left of each side, so even (10,
    // 10) is refused. Corners must be given so that the inside lies on the right.
    const Triangle reversed({0, 0}, {0, 100}, {100, 0});
    struct Case {
        Vector2 point;
        bool inside;
    } cases[] = {
        {{10, 10}, true},  {{100, 100}, false},  // in the box, left of BC
        {{-1, 10}, false},                       // outside the box
        {{0, 50}, true},                         // on side CA
        {{50, 50}, true},                        // on side BC
        {{100, 0}, true},                        // a vertex
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ordered.IsPointIn(c.point), c.inside) << c.point.toString();
    }
    EXPECT_FALSE(reversed.IsPointIn({10, 10}));
}

TEST(TriangleTest, CentreSidesAndBox) {
    Triangle t({0, 0}, {90, 0}, {0, 30});
    EXPECT_THAT(t.Center(), IsPoint(Vector2{30, 10}));
    EXPECT_TRUE(t.GetSide(Triangle::SIDE_BC).Equals(Line2D({90, 0}, {0, 30})));
    EXPECT_THAT(t.GetSide(Triangle::SIDE_CA).pointA(), IsPoint(Vector2{0, 30}));
    EXPECT_THAT(t.minPoint(), IsPoint(Vector2{0, 0}));
    EXPECT_THAT(t.maxPoint(), IsPoint(Vector2{90, 30}));
}

TEST(TriangleTest, SetVectorRecalculatesAndOnlyWidensTheBox) {
    Triangle t({0, 0}, {90, 0}, {0, 30});
    // Called for its side effect: if the centre is cached, the check after SetVector proves that
    // it is worked out again.
    t.Center();
    t.SetVector(1, {30, 0});
    EXPECT_THAT(t.Center(), IsPoint(Vector2{10, 10}));
    EXPECT_THAT(t.GetSide(Triangle::SIDE_AB).pointB(), IsPoint(Vector2{30, 0}));
    EXPECT_THAT(t.maxPoint(), IsPoint(Vector2{90, 30}));  // never shrinks
    t.SetVector(2, {0, 60});
    EXPECT_THAT(t.maxPoint(), IsPoint(Vector2{90, 60}));

    // An index outside 0 to 2 changes neither the corners nor the box, and reading one gives a
    // default Vector2.
    t.SetVector(5, {1000, 1000});
    EXPECT_THAT(t.GetVector(2), IsPoint(Vector2{0, 60}));
    EXPECT_THAT(t.maxPoint(), IsPoint(Vector2{90, 60}));
    EXPECT_THAT(t.GetVector(3), IsPoint(Vector2{}));
    EXPECT_THAT(t.GetVector(-1), IsPoint(Vector2{}));
}

TEST(TriangleTest, DrawRecordsItsThreeSides) {
    engine::DebugDraw::clear();
    Triangle({0, 0}, {10, 0}, {0, 10}).Draw();
    const auto& lines = engine::DebugDraw::lines();
    ASSERT_EQ(lines.size(), 3u);
    // The sides come in the order AB, BC, CA, so entry 1 runs from (10, 0) to (0, 10). The z of 1
    // does not come from the corners, which have no z.
    EXPECT_EQ(lines[1].fromX, 10);
    EXPECT_EQ(lines[1].toY, 10);
    EXPECT_EQ(lines[2].toX, 0);
    EXPECT_EQ(lines[2].fromZ, 1);
    engine::DebugDraw::clear();
}

}  // namespace
