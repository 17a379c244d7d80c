/*
 * Holds what the shapes share: joining the physics list while enabled, and turning a shape's
 * finding into a RaycastHit. Shapes tested in local space finish through hitAt, those tested in
 * world space through within, and both fill the result in worldHit.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/Physics.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/Transform.h"

namespace engine {

void Collider::readFields(const ComponentFields& fields) {
    fields.read("center", center_);
    fields.read("isTrigger", trigger_);
}

void Collider::OnEnable() {
    // The list holds the bare pointer, so each add must be matched by the removal in OnDisable.
    Physics::add(this);
}

void Collider::OnDisable() {
    Physics::remove(this);
}

std::optional<RaycastHit> Collider::hitAt(const Ray& ray, Vector3 localPoint, Vector3 localNormal,
                                          float maxDistance) const {
    const Transform* t = transform();
    Vector3 point = t->transformPoint(localPoint);
    // This projection equals the distance only for a unit direction, which Physics::raycast
    // ensures before it asks a collider.
    float distance = Vector3::dot(point - ray.origin, ray.direction);
    if (distance < 0 || distance > maxDistance) return std::nullopt;
    RaycastHit hit = worldHit(ray, distance, t->transformDirection(localNormal).normalized());
    // Replaces the point worldHit computed along the ray with the transformed surface point.
    hit.point = point;
    return hit;
}

RaycastHit Collider::worldHit(const Ray& ray, float distance, Vector3 normal) const {
    RaycastHit hit;
    hit.point = ray.point(distance);
    hit.distance = distance;
    hit.normal = normal;
    hit.collider = const_cast<Collider*>(this);
    hit.object = gameObject();
    return hit;
}

std::optional<RaycastHit> Collider::within(const Ray& ray, const std::optional<ShapeHit>& hit,
                                           float maxDistance) const {
    if (!hit || hit->distance > maxDistance) return std::nullopt;
    return worldHit(ray, hit->distance, hit->normal);
}

}  // namespace engine
