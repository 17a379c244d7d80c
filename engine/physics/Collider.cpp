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
    Physics::add(this);
}

void Collider::OnDisable() {
    Physics::remove(this);
}

std::optional<RaycastHit> Collider::hitAt(const Ray& ray, Vector3 localPoint, Vector3 localNormal,
                                          float maxDistance) const {
    const Transform* t = transform();
    RaycastHit hit;
    hit.point = t->transformPoint(localPoint);
    hit.distance = Vector3::dot(hit.point - ray.origin, ray.direction);
    if (hit.distance < 0 || hit.distance > maxDistance) return std::nullopt;
    hit.normal = t->transformDirection(localNormal).normalized();
    hit.collider = const_cast<Collider*>(this);
    hit.object = gameObject();
    return hit;
}

}  // namespace engine
