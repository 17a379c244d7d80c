/*
 * Queries a small navigation mesh for the walkable point nearest to a position. The fixture lays
 * out a floor and a distant raised ledge with different areas, and the tests probe distance, area
 * mask, removal and refused input. Surfaces are static state shared by the whole program, so they
 * are cleared on both sides of each test.
 */
#include <gtest/gtest.h>

#include "engine/physics/NavMesh.h"
#include "support/EngineTestFixture.h"

using engine::NavMesh;
using engine::Vector3;

namespace {

class NavMeshTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        NavMesh::clear();
        // A 10 x 10 floor at height 0 (area 0) and a raised 2 x 2 ledge at x 20..22 (area 3).
        floor = NavMesh::addSurface({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}},
                                    {0, 1, 2, 0, 2, 3});
        NavMesh::addSurface({{20, 1, 0}, {22, 1, 0}, {22, 1, 2}, {20, 1, 2}}, {0, 1, 2, 0, 2, 3},
                            3);
    }
    void TearDown() override {
        NavMesh::clear();
        EngineTest::TearDown();
    }
    // The id addSurface returned, kept so that a test can remove the floor alone.
    int floor = 0;
};

}  // namespace

TEST_F(NavMeshTest, NearestPointWithinTheRadius) {
    struct Case {
        Vector3 source;
        float radius;
        int mask;
        bool found;
        Vector3 expected;
    };
    // Bit n of the mask admits area n, so 1 << 0 leaves out the ledge. In the last row both
    // surfaces are within 6: the ledge at about 4.53 wins over the floor at about 5.52.
    const Case cases[] = {
        {{5, 1.5f, 5}, 2, NavMesh::kAllAreas, true, {5, 0, 5}},       // above the floor
        {{11, 0, 5}, 2, NavMesh::kAllAreas, true, {10, 0, 5}},        // beside its edge
        {{11, 0, 11}, 2, NavMesh::kAllAreas, true, {10, 0, 10}},      // beyond its corner
        {{15, 0, 5}, 2, NavMesh::kAllAreas, false, {}},               // too far from anything
        {{19, 1, 1}, 2, NavMesh::kAllAreas, true, {20, 1, 1}},        // the ledge
        {{19, 1, 1}, 2, 1 << 0, false, {}},                           // ledge's area masked out
        {{15.5f, 0.5f, 1}, 6, NavMesh::kAllAreas, true, {20, 1, 1}},  // the nearer of two
    };
    for (const auto& c : cases) {
        auto hit = NavMesh::samplePosition(c.source, c.radius, c.mask);
        ASSERT_EQ(hit.has_value(), c.found) << c.source.x << "," << c.source.z;
        if (!hit) continue;
        EXPECT_TRUE(Vector3::approximately(hit->position, c.expected)) << c.source.x;
        EXPECT_NEAR(hit->distance, Vector3::distance(c.source, c.expected), 1e-4f);
    }
    EXPECT_EQ(NavMesh::samplePosition({19, 1, 1}, 2)->area, 3);
}

TEST_F(NavMeshTest, SurfacesComeAndGoAndBadOnesAreRefused) {
    NavMesh::removeSurface(floor);
    EXPECT_FALSE(NavMesh::samplePosition({5, 0, 5}, 2));
    // Refusals return 0 and add nothing: an index past the last point, a list that is not whole
    // triangles, and area 40, which has no bit in a 32-bit mask.
    EXPECT_EQ(NavMesh::addSurface({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}), 0);
    EXPECT_EQ(NavMesh::addSurface({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}), 0);
    EXPECT_EQ(NavMesh::addSurface({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}, 40), 0);
    EXPECT_TRUE(logged("navigation surface refused"));
    // A degenerate triangle (all points on a line) still answers.
    NavMesh::addSurface({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2});
    EXPECT_TRUE(NavMesh::samplePosition({1, 0.5f, 0}, 1));
}
