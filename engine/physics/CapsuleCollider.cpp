/*
 * Answers ray casts by building a world-space capsule from the transform and the local settings on
 * each call, so moves and edits need no cached shape to be refreshed. The setters keep the
 * dimensions non-negative and the axis within 0..2, and loading goes through them too.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace engine {

const ComponentRegistration<CapsuleCollider> registrationCapsuleCollider(
    ComponentModule::EngineCore, "engine.CapsuleCollider");

void CapsuleCollider::setRadius(float radius) {
    radius_ = std::abs(radius);
}

void CapsuleCollider::setHeight(float height) {
    height_ = std::abs(height);
}

void CapsuleCollider::setDirection(int axis) {
    // A refused axis leaves the old one in place, so worldCapsule is never handed an index outside
    // 0..2.
    if (axis < 0 || axis > 2) {
        Log::warning("capsule axis out of range: " + std::to_string(axis));
        return;
    }
    direction_ = axis;
}

void CapsuleCollider::readFields(const ComponentFields& fields) {
    Collider::readFields(fields);
    // Starts from the current value, and the setter runs only when the read reports success, so an
    // absent field changes nothing.
    float value = radius_;
    if (fields.read("radius", value)) setRadius(value);
    value = height_;
    if (fields.read("height", value)) setHeight(value);
    int axis = direction_;
    if (fields.read("direction", axis)) setDirection(axis);
}

std::optional<RaycastHit> CapsuleCollider::raycast(const Ray& ray, float maxDistance) const {
    Capsule capsule = worldCapsule(*transform(), center(), radius_, height_, direction_);
    return within(ray, rayCapsule(ray, capsule), maxDistance);
}

}  // namespace engine
