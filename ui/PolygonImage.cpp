/*
 * Builds the image's mesh as a fan of quads round the pivot, each folded into a triangle by two
 * corners at the centre. Changing the segment count marks the vertices dirty, which has the mesh
 * built again.
 */
#include "ui/PolygonImage.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace {

const engine::ComponentRegistration<PolygonImage> registration(engine::ComponentModule::MainGame,
                                                               "PolygonImage");

constexpr float kTwoPi = 6.2831855f;

}  // namespace

void PolygonImage::Segments(std::int32_t value) {
    if (value == segments) return;
    segments = value;
    setVerticesDirty();
}

void PolygonImage::onRectTransformDimensionsChange() {
    RawImage::onRectTransformDimensionsChange();
    // Keeps thickness within half the width: a width of 8 cuts the default 5 to 4.
    thickness = std::clamp(thickness, 0.0f, rectTransform()->rect().width * 0.5f);
}

void PolygonImage::onPopulateMesh(engine::VertexHelper& mesh) {
    const engine::RectTransform* rt = rectTransform();
    const engine::Rect r = rt->rect();
    const float w = r.width, h = r.height;
    const float radius = -(rt->pivot().x * w);
    mesh.clear();
    engine::Vector2 prev{0, 0};
    float angle = 0;
    const float step = kTwoPi / static_cast<float>(segments);
    // The first pass has no earlier rim point and gives a quad without area; the remaining passes
    // draw one side each. With 36 segments the step is 10 degrees and pass 37 closes the circle.
    for (std::int32_t i = 0; i < segments + 1; ++i) {
        const engine::Vector2 rim{radius * std::cos(angle), radius * std::sin(angle)};
        const engine::Vector2 corners[4] = {prev, rim, {0, 0}, {0, 0}};
        prev = rim;
        engine::UIVertex quad[4];
        for (int k = 0; k < 4; ++k) {
            quad[k].color = color();
            quad[k].position = {corners[k].x, corners[k].y, 0};
            // With the pivot in the middle and a width of 100, the rim runs from x = -50 to 50,
            // which maps to u from 0 to 1.
            quad[k].uv0 = {corners[k].x / w + 0.5f, corners[k].y / h + 0.5f};
        }
        mesh.addUIVertexQuad(quad);
        angle += step;
    }
}
