/*
 * Collects vertices and triangle indices for a mesh; quads and rectangles are split into two
 * triangles that share a diagonal.
 */
#include "engine/render/VertexHelper.h"

namespace engine {

void VertexHelper::clear() {
    vertices_.clear();
    indices_.clear();
}

void VertexHelper::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices_.insert(indices_.end(), {a, b, c});
}

void VertexHelper::addUIVertexQuad(const UIVertex (&quad)[4]) {
    // Indices count from the vertices already there: with 4 present the triangles are 4, 5, 6 and
    // 6, 7, 4.
    auto base = static_cast<std::uint32_t>(vertices_.size());
    for (const auto& v : quad) vertices_.push_back(v);
    addTriangle(base, base + 1, base + 2);
    addTriangle(base + 2, base + 3, base);
}

void VertexHelper::addRect(Rect r, Rect uv, Color c) {
    // y grows upwards, so the top left corner comes from yMax, in the texture rectangle too.
    addUIVertexQuad({{{r.x, r.yMax(), 0}, c, {uv.x, uv.yMax()}},
                     {{r.xMax(), r.yMax(), 0}, c, {uv.xMax(), uv.yMax()}},
                     {{r.xMax(), r.y, 0}, c, {uv.xMax(), uv.y}},
                     {{r.x, r.y, 0}, c, {uv.x, uv.y}}});
}

bool VertexHelper::populateUIVertex(UIVertex& vertex, std::size_t index) const {
    if (index >= vertices_.size()) return false;
    vertex = vertices_[index];
    return true;
}

bool VertexHelper::setUIVertex(const UIVertex& vertex, std::size_t index) {
    if (index >= vertices_.size()) return false;
    vertices_[index] = vertex;
    return true;
}

}  // namespace engine
