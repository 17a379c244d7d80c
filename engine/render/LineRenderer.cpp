/*
 * Turns a list of points into a strip of separate quads, one per segment, in the object's local
 * space. A first pass measures the whole length, so the second can place each segment's ends as
 * fractions of it for width, colour and texture.
 */
#include "engine/render/LineRenderer.h"

#include "engine/scene/Transform.h"

namespace engine {

void LineRenderer::setPosition(std::size_t index, Vector3 point) {
    if (index < points_.size()) points_[index] = point;
}

bool LineRenderer::record(std::size_t index, DrawCommand& out) const {
    // A single point has no direction, so nothing is recorded and the command stays untouched.
    if (points_.size() < 2) return false;
    applyMaterial(index, out);
    out.kind = DrawKind::Line;
    std::vector<Vector3> local = points_;
    if (worldSpace_) {
        for (auto& p : local) p = transform()->inverseTransformPoint(p);
    }
    float total = 0;
    for (std::size_t i = 1; i < local.size(); ++i)
        total += Vector3::distance(local[i - 1], local[i]);
    float along = 0;
    for (std::size_t i = 0; i + 1 < local.size(); ++i) {
        Vector3 a = local[i], b = local[i + 1];
        Vector3 dir = (b - a).normalized();
        Vector3 side = Vector3::cross(dir, Vector3::forward()).normalized();
        // A segment along the forward axis has a zero cross product with it, so the up axis
        // supplies the width direction instead.
        if (side == Vector3::zero()) side = Vector3::cross(dir, Vector3::up()).normalized();
        float length = Vector3::distance(a, b);
        // For points at 0, 1 and 4 the second segment runs from 0.25 to 1; with widths 0.1 to 0.5
        // it starts 0.2 wide, which is 0.1 to each side.
        float t0 = total > 0 ? along / total : 0, t1 = total > 0 ? (along + length) / total : 1;
        float w0 = (startWidth + (endWidth - startWidth) * t0) / 2;
        float w1 = (startWidth + (endWidth - startWidth) * t1) / 2;
        float u0 = textureMode == LineTextureMode::Tile ? along : t0;
        float u1 = textureMode == LineTextureMode::Tile ? along + length : t1;
        Color c0 = Color::lerp(startColor, endColor, t0),
              c1 = Color::lerp(startColor, endColor, t1);
        auto base = static_cast<std::uint32_t>(out.positions.size());
        out.positions.insert(out.positions.end(),
                             {a + side * w0, b + side * w1, b - side * w1, a - side * w0});
        out.uvs.insert(out.uvs.end(), {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}});
        out.colors.insert(out.colors.end(), {c0, c1, c1, c0});
        for (std::uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) out.indices.push_back(base + k);
        along += length;
    }
    return true;
}

}  // namespace engine
