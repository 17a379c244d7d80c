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
    float worldRadius =
        radius_ * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    Vector3 centre = t->transformPoint(center());
    Vector3 toCentre = centre - ray.origin;
    if (toCentre.sqrMagnitude() < worldRadius * worldRadius) return std::nullopt;  // inside
    float along = Vector3::dot(toCentre, ray.direction);
    float missSquared = toCentre.sqrMagnitude() - along * along;
    float radiusSquared = worldRadius * worldRadius;
    if (along < 0 || missSquared > radiusSquared) return std::nullopt;
    float distance = along - std::sqrt(radiusSquared - missSquared);
    if (distance > maxDistance) return std::nullopt;
    RaycastHit hit;
    hit.point = ray.point(distance);
    hit.distance = distance;
    hit.normal = (hit.point - centre).normalized();
    hit.collider = const_cast<SphereCollider*>(this);
    hit.object = gameObject();
    return hit;
}

}  // namespace engine
