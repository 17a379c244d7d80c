/*
 * Casts a ray against each triangle in turn, with its corners moved to world space, and keeps the
 * nearest hit. The distance limit is applied once at the end, through within. setTriangles checks
 * the indices beforehand, which is why the cast can use them without bounds checks.
 */
#include "engine/physics/MeshCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace engine {

const ComponentRegistration<MeshCollider> registrationMeshCollider(ComponentModule::EngineCore,
                                                                   "engine.MeshCollider");

namespace {

// The distance along the ray to a triangle given in world space (both faces), if any.
std::optional<float> rayTriangle(const Ray& ray, Vector3 a, Vector3 b, Vector3 c) {
    constexpr float kEpsilon = 1e-7f;
    Vector3 ab = b - a, ac = c - a;
    Vector3 p = Vector3::cross(ray.direction, ac);
    float determinant = Vector3::dot(ab, p);
    // Near zero the ray runs along the triangle's plane or the triangle has no area; dividing by
    // it would give huge or undefined results.
    if (std::abs(determinant) < kEpsilon) return std::nullopt;
    float inverse = 1 / determinant;
    Vector3 t = ray.origin - a;
    float u = Vector3::dot(t, p) * inverse;
    if (u < 0 || u > 1) return std::nullopt;
    Vector3 q = Vector3::cross(t, ab);
    float v = Vector3::dot(ray.direction, q) * inverse;
    // u and v are the weights of b and c. Each may be in range while the point is still outside:
    // 0.6 and 0.5 add up to 1.1, which lies beyond the edge bc.
    if (v < 0 || u + v > 1) return std::nullopt;
    float distance = Vector3::dot(ac, q) * inverse;
    if (distance < 0) return std::nullopt;
    return distance;
}

}  // namespace

bool MeshCollider::setTriangles(std::vector<Vector3> vertices, std::vector<std::uint32_t> indices) {
    // Both checks come before the moves, so a refused call leaves the old mesh whole.
    if (indices.size() % 3 != 0) return false;
    if (std::any_of(indices.begin(), indices.end(),
                    [&](std::uint32_t i) { return i >= vertices.size(); }))
        return false;
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    return true;
}

std::optional<RaycastHit> MeshCollider::raycast(const Ray& ray, float maxDistance) const {
    const Transform* t = transform();
    std::optional<ShapeHit> nearest;
    for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
        Vector3 a = t->transformPoint(vertices_[indices_[i]]);
        Vector3 b = t->transformPoint(vertices_[indices_[i + 1]]);
        Vector3 c = t->transformPoint(vertices_[indices_[i + 2]]);
        auto distance = rayTriangle(ray, a, b, c);
        // At equal distance the earlier triangle stays, so a ray through a shared edge takes its
        // normal from the first one listed.
        if (!distance || (nearest && *distance >= nearest->distance)) continue;
        // Taken from the world corners, so it stays perpendicular under uneven scale, where
        // turning a local normal would not.
        Vector3 normal = Vector3::cross(b - a, c - a).normalized();
        // The face the ray came from.
        if (Vector3::dot(normal, ray.direction) > 0) normal = -normal;
        nearest = ShapeHit{*distance, normal};
    }
    return within(ray, nearest, maxDistance);
}

}  // namespace engine
