#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

struct UIVertex {
    Vector3 position;
    Color color = Color::white();
    Vector2 uv0;
};

// The mesh a graphic fills: vertices relative to its pivot and triangle indices.
class VertexHelper {
  public:
    void clear();
    std::size_t currentVertCount() const { return vertices_.size(); }
    std::size_t currentIndexCount() const { return indices_.size(); }
    void addVert(const UIVertex& vertex) { vertices_.push_back(vertex); }
    void addVert(Vector3 position, Color color, Vector2 uv) {
        vertices_.push_back({position, color, uv});
    }
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Four vertices clockwise from the top left (or any order around the quad).
    void addUIVertexQuad(const UIVertex (&quad)[4]);
    // A rectangle as a quad with its texture rectangle, one colour.
    void addRect(Rect r, Rect uv, Color color);
    // False (vertex untouched) past the count.
    bool populateUIVertex(UIVertex& vertex, std::size_t index) const;
    bool setUIVertex(const UIVertex& vertex, std::size_t index);

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }

  private:
    std::vector<UIVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace engine
