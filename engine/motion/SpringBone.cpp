/*
 * Simulates the bone's tip as a point on a damped spring in world space and turns the bone towards
 * it. OnEnable() takes the current local rotation as the pose and the first child's offset as the
 * tip. Then advance(), called from LateUpdate(), pulls the tip towards its rest place, holds it at
 * bone length and writes the rotation. The tip and its velocity carry over between frames, and
 * written_ tells the bone's own rotation from one set elsewhere.
 */
#include "engine/motion/SpringBone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace engine {

const ComponentRegistration<SpringBone> registrationSpringBone(ComponentModule::EngineCore,
                                                               "engine.SpringBone");

namespace {

// Substeps keep a stiff spring stable at low frame rates.
constexpr float kMaxStep = 1.0f / 60;

// The turn that takes direction `from` onto direction `to` (both unit length).
Quaternion fromTo(Vector3 from, Vector3 to) {
    // Rounding can push the dot product just past 1, where acos has no result.
    float cosine = std::clamp(Vector3::dot(from, to), -1.0f, 1.0f);
    Vector3 axis = Vector3::cross(from, to);
    if (axis.sqrMagnitude() < 1e-12f) {
        if (cosine > 0) return Quaternion::identity();
        // Opposite: half a turn about any axis square to `from`.
        axis = Vector3::cross(from, std::abs(from.x) < 0.9f ? Vector3::right() : Vector3::up());
    }
    return Quaternion::angleAxis(std::acos(cosine) * 180 / std::numbers::pi_v<float>, axis);
}

}  // namespace

void SpringBone::readFields(const ComponentFields& fields) {
    fields.read("stiffness", stiffness_);
    fields.read("damping", damping_);
}

bool SpringBone::hasTip() const {
    return transform()->childCount() > 0 && axis_.sqrMagnitude() > 1e-12f;
}

Quaternion SpringBone::restRotation() const {
    const Transform* parent = transform()->parent();
    return parent ? parent->rotation() * restLocal_ : restLocal_;
}

Vector3 SpringBone::restTip() const {
    Transform* t = transform();
    Vector3 scaled = Vector3::scale(axis_, t->lossyScale());
    return t->position() + restRotation() * scaled;
}

void SpringBone::OnEnable() {
    Transform* t = transform();
    restLocal_ = t->localRotation();
    written_ = restLocal_;
    axis_ = t->childCount() > 0 ? t->child(0)->localPosition() : Vector3::zero();
    // restTip() reads restLocal_ and axis_, so both are set before this. Starting at rest with no
    // velocity keeps the bone still when it is enabled.
    tip_ = restTip();
    velocity_ = Vector3::zero();
    ready_ = true;
}

void SpringBone::OnDisable() {
    if (ready_) transform()->setLocalRotation(restLocal_);
    ready_ = false;
}

void SpringBone::LateUpdate() {
    advance(static_cast<float>(Time::deltaTime()));
}

void SpringBone::advance(float seconds) {
    if (!ready_ || !hasTip() || seconds <= 0) return;
    Transform* t = transform();
    // Someone else posed the bone since the last step: that is the new pose.
    if (!Quaternion::approximately(t->localRotation(), written_)) restLocal_ = t->localRotation();
    Vector3 origin = t->position();
    Vector3 rest = restTip();
    float length = (rest - origin).magnitude();
    // The frame is cut into equal steps no longer than kMaxStep: 0.04 seconds makes 3 steps of
    // about 0.0133.
    int steps = std::max(1, static_cast<int>(std::ceil(seconds / kMaxStep)));
    float dt = seconds / steps;
    for (int i = 0; i < steps; ++i) {
        Vector3 pull = (rest - tip_) * stiffness_ - velocity_ * damping_;
        // Velocity changes first and the tip moves with the new value, which keeps a spring
        // steadier than the reverse order.
        velocity_ += pull * dt;
        tip_ += velocity_ * dt;
        // The bone does not stretch.
        Vector3 reach = (tip_ - origin).normalized();
        // A tip that lands on the origin has no direction, so the rest direction stands in.
        if (reach.sqrMagnitude() == 0) reach = (rest - origin).normalized();
        tip_ = origin + reach * length;
    }
    Quaternion restWorld = restRotation();
    Quaternion swing = fromTo((rest - origin).normalized(), (tip_ - origin).normalized());
    t->setRotation(swing * restWorld);
    // Read back in local space, because the next step compares it with the local rotation to
    // notice a new pose.
    written_ = t->localRotation();
}

}  // namespace engine
