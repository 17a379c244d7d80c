/*
 * Tests rays against a sphere placed by the object's transform. The world centre and radius are
 * worked out anew on each cast, so moving or scaling the object needs no update here.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace engine {

const ComponentRegistration<SphereCollider> registrationSphereCollider(ComponentModule::EngineCore,
                                                                       "engine.SphereCollider");

void SphereCollider::setRadius(float radius) {
    // The sign is dropped, so the stored radius is not negative.
    radius_ = std::abs(radius);
}

void SphereCollider::readFields(const ComponentFields& fields) {
    Collider::readFields(fields);
    float radius = radius_;
    if (fields.read("radius", radius)) setRadius(radius);
}

std::optional<RaycastHit> SphereCollider::raycast(const Ray& ray, float maxDistance) const {
    const Transform* t = transform();
    Vector3 scale = t->lossyScale();
    // Absolute values keep mirrored objects solid: radius 0.5 under scale (1, -3, 2) gives 1.5.
    float worldRadius =
        radius_ * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    return within(ray, raySphere(ray, t->transformPoint(center()), worldRadius), maxDistance);
}

}  // namespace engine
