#pragma once

#include <optional>

#include "engine/core/Vector3.h"
#include "engine/physics/Ray.h"

namespace engine {

class Transform;

// Where a ray enters a shape: the distance along its unit direction and the outward normal.
// Rays that start inside a shape do not hit it.
struct ShapeHit {
    float distance = 0;
    Vector3 normal;
};

std::optional<ShapeHit> raySphere(const Ray& ray, Vector3 centre, float radius);

// A segment swept by a sphere.
struct Capsule {
    Vector3 a;
    Vector3 b;
    float radius = 0;
};

// A capsule of an object's local space along axis 0 (x), 1 (y) or 2 (z), its height counting the
// caps; the radius grows with the larger scale across the axis.
Capsule worldCapsule(const Transform& transform, Vector3 centre, float radius, float height,
                     int axis);
std::optional<ShapeHit> rayCapsule(const Ray& ray, const Capsule& capsule);

}  // namespace engine
