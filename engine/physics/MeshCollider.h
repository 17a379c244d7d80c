#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

// Triangles of the object's local space that rays hit from either side.
class MeshCollider : public Collider {
  public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider&) = default;

    // False (nothing changed) when an index points past the vertices or the count is not a
    // multiple of three.
    bool setTriangles(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices);
    std::size_t triangleCount() const { return indices_.size() / 3; }
    // Kept for the scripts that set it: a ray meets the same first face of a closed convex mesh
    // either way.
    bool convex() const { return convex_; }
    void setConvex(bool convex) { convex_ = convex; }

    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) const override;

  private:
    std::vector<Vector3> vertices_;
    std::vector<std::uint32_t> indices_;
    bool convex_ = false;
};

}  // namespace engine
