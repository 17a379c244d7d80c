/*
 * Tests rays against a box by carrying the ray into the object's local space, where the box is
 * axis-aligned, and cutting it against the slab between each pair of opposite faces. The entry
 * point and the normal of the face crossed go to hitAt, which returns them to world space and
 * applies the distance limit. Loaded sizes pass through the setter, so they obey the same rule as
 * sizes set from code.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace engine {

const ComponentRegistration<BoxCollider> registrationBoxCollider(ComponentModule::EngineCore,
                                                                 "engine.BoxCollider");

void BoxCollider::setSize(Vector3 size) {
    // Keeps low <= high in raycast; a negative size would turn the slabs inside out.
    size_ = {std::abs(size.x), std::abs(size.y), std::abs(size.z)};
}

void BoxCollider::readFields(const ComponentFields& fields) {
    Collider::readFields(fields);
    Vector3 size = size_;
    if (fields.read("size", size)) setSize(size);
}

std::optional<RaycastHit> BoxCollider::raycast(const Ray& ray, float maxDistance) const {
    const Transform* t = transform();
    // The ray in local space; its parameter still measures world distance.
    Vector3 origin = t->inverseTransformPoint(ray.origin);
    // Must not be normalised: under a scale of 2 a unit ray becomes 0.5 long here, and that length
    // keeps the parameter in world units.
    Vector3 direction = t->inverseTransformPoint(ray.origin + ray.direction) - origin;
    Vector3 low = center() - size_ / 2, high = center() + size_ / 2;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {low.x, low.y, low.z}, hi[3] = {high.x, high.y, high.z};
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this slab never crosses its faces, so dividing is useless; it can only
        // hit if it already runs between them.
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return std::nullopt;
            continue;
        }
        // With faces at -0.5 and 0.5, origin -3 and direction 1, a is 2.5 and b is 3.5: the ray
        // enters by the low face, whose normal is -1. A negative direction swaps the two and the
        // sign.
        float a = (lo[axis] - o[axis]) / d[axis], b = (hi[axis] - o[axis]) / d[axis];
        float sign = -1;
        if (a > b) {
            std::swap(a, b);
            sign = 1;
        }
        if (a > enter) {
            enter = a;
            enterAxis = axis;
            enterSign = sign;
        }
        leave = std::min(leave, b);
    }
    // The ray is inside the box only after the last entry and before the first exit. Equality
    // passes, which lets a box of zero thickness be hit; a negative entry means the ray starts
    // inside or past the box.
    if (enterAxis < 0 || enter > leave || enter < 0) return std::nullopt;
    Vector3 normal;
    (enterAxis == 0 ? normal.x : enterAxis == 1 ? normal.y : normal.z) = enterSign;
    return hitAt(ray, origin + direction * enter, normal, maxDistance);
}

}  // namespace engine
