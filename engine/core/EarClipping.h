#pragma once

#include <optional>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

// Polygon triangulation by ear clipping. Triangles come out clockwise with x right and y up
// (counter-clockwise on a map whose y grows downwards), whatever the winding of the outline.
class EarClipping {
  public:
    // Index triples into a simple outline; none when it cannot be cut.
    static std::optional<std::vector<int>> triangulate(const std::vector<Vector2>& outline);
    // An outline in the x-z plane with holes inside it: the triangle corners, three per
    // triangle, at the outline's height; none when it cannot be cut.
    static std::optional<std::vector<Vector3>> triangulate(
        const std::vector<Vector3>& outline, const std::vector<std::vector<Vector3>>& holes);
};

}  // namespace engine
