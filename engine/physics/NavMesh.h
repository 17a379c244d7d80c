#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/physics/NavMeshHit.h"

namespace engine {

// Walkable surfaces that the world registers as triangles in world space, each with an area
// number (0..31), and the query for the nearest walkable point. Main thread only.
class NavMesh {
  public:
    static constexpr int kAllAreas = -1;

    // Three indices per triangle into `vertices`; returns the surface's id (0 and nothing
    // registered, with an error line, for indices out of range or not a multiple of three).
    static int addSurface(std::vector<Vector3> vertices, std::vector<int> indices, int area = 0);
    static void removeSurface(int id);
    static void clear();

    // The nearest point within maxDistance of `source` on a surface whose area is in the mask.
    static std::optional<NavMeshHit> samplePosition(Vector3 source, float maxDistance,
                                                    int areaMask = kAllAreas);
};

}  // namespace engine
