/*
 * Checks the mesh of an image drawn as a disc of slices around its centre. The segment count sets
 * the number of quads, the pivot and the width set the radius, and changing the count marks the
 * mesh for rebuilding. Reading the mesh triggers that rebuild, so tests read it before looking at
 * values that depend on it.
 */
#include "ui/PolygonImage.h"

#include <cmath>

#include "engine/ui/RectTransform.h"
#include "support/UiFixture.h"

class PolygonImageTest : public UiTest {
  protected:
    PolygonImage* polygon(int segments, engine::Vector2 pivot = {0.5f, 0.5f}) {
        auto* image = add<PolygonImage>("Head", {0, 0, 100, 100});
        engine::RectTransform::of(image->gameObject())->setPivot(pivot);
        image->Segments(segments);
        return image;
    }
};

TEST_F(PolygonImageTest, DiscOfSlicesAroundTheCentre) {
    auto* image = polygon(36);
    const auto& mesh = image->mesh();
    // There is one leading quad and then one for each of the 36 segments, at four vertices each.
    ASSERT_EQ(mesh.currentVertCount(), 37u * 4);
    const auto& v = mesh.vertices();
    // The second quad runs from the first rim point at (-50, 0) to the next, then the centre.
    EXPECT_FLOAT_EQ(v[4].position.x, -50);
    EXPECT_NEAR(v[4].position.y, 0, 1e-4);
    // Texture coordinates follow the position in the rectangle: the left rim point maps to 0
    // across, the centre to 0.5.
    EXPECT_EQ(v[4].uv0, (engine::Vector2{0, 0.5f}));
    EXPECT_EQ(v[6].uv0, (engine::Vector2{0.5f, 0.5f}));
    for (std::size_t q = 1; q < 37; ++q) {
        auto p = v[q * 4 + 1].position;
        EXPECT_NEAR(std::hypot(p.x, p.y), 50, 1e-3) << q;
    }
    // The last rim point comes back to the first.
    EXPECT_NEAR(v[36 * 4 + 1].position.x, -50, 1e-3);
}

TEST_F(PolygonImageTest, SideCountsAndPivots) {
    struct Case {
        int segments;
        engine::Vector2 pivot;
        std::size_t quads;
    };
    // The leading quad remains with 0 segments, while -2 gives no quads at all. In the last case
    // the radius is 0 because the pivot lies on the left edge, so the quads exist but all their
    // vertices fall on the origin.
    const Case cases[] = {{3, {0.5f, 0.5f}, 4},
                          {4, {0.5f, 0.5f}, 5},
                          {0, {0.5f, 0.5f}, 1},
                          {-2, {0.5f, 0.5f}, 0},
                          {36, {0, 0.5f}, 37}};
    for (const auto& c : cases) {
        auto* image = polygon(c.segments, c.pivot);
        const auto& v = image->mesh().vertices();
        EXPECT_EQ(v.size(), c.quads * 4) << c.segments;
        if (c.pivot.x == 0) {
            for (const auto& vertex : v) EXPECT_EQ(vertex.position, engine::Vector3{}) << "pivot 0";
        }
        image->gameObject()->setActive(false);
    }
    // A square standing on a corner: rim points on the axes.
    auto* square = polygon(4);
    const auto& v = square->mesh().vertices();
    // Four segments turn a quarter each, so the second rim point lies straight below the centre.
    EXPECT_NEAR(v[8].position.x, 0, 1e-4);
    EXPECT_NEAR(v[8].position.y, -50, 1e-4);
}

TEST_F(PolygonImageTest, SameSegmentCountKeepsTheMeshAndShrinkingClampsThickness) {
    auto* image = polygon(12);
    // Building the mesh first clears the dirty flag, which lets the next check show that an equal
    // count does not set it.
    image->mesh();
    image->Segments(12);
    EXPECT_FALSE(image->verticesDirty());
    image->Segments(13);
    EXPECT_TRUE(image->verticesDirty());
    engine::RectTransform::of(image->gameObject())->setSizeDelta({6, 6});
    image->mesh();
    // The thickness is limited to half the width while the mesh is built, here 6 / 2 = 3.
    EXPECT_FLOAT_EQ(image->thickness, 3);
}
