/*
 * Moves a body by its own velocity, one fixed step at a time. Forces add up in `force_` between
 * steps, and `step` spends them together with gravity and drag before writing the new position to
 * the transform. Setting a velocity or adding a force wakes a sleeping body; moving it directly
 * does not.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace engine {

const ComponentRegistration<Rigidbody> registrationRigidbody(ComponentModule::EngineCore,
                                                             "engine.Rigidbody");

void Rigidbody::setMass(float mass) {
    // Written as a negated comparison so that NaN is refused too; `step` divides by the mass.
    if (!(mass > 0)) {
        Log::warning("rigid body mass must be above 0: " + std::to_string(mass));
        return;
    }
    mass_ = mass;
}

void Rigidbody::setDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
}

void Rigidbody::setVelocity(Vector3 velocity) {
    velocity_ = velocity;
    sleeping_ = false;
}

Vector3 Rigidbody::position() const {
    return transform()->position();
}

void Rigidbody::movePosition(Vector3 position) {
    transform()->setPosition(position);
}

void Rigidbody::addForce(Vector3 force) {
    force_ += force;
    sleeping_ = false;
}

void Rigidbody::sleep() {
    sleeping_ = true;
    velocity_ = Vector3::zero();
    force_ = Vector3::zero();
}

void Rigidbody::readFields(const ComponentFields& fields) {
    float value = mass_;
    // Going through the setters holds loaded values to the same limits as values set by scripts.
    if (fields.read("mass", value)) setMass(value);
    value = drag_;
    if (fields.read("drag", value)) setDrag(value);
    fields.read("useGravity", useGravity_);
    fields.read("isKinematic", kinematic_);
}

void Rigidbody::FixedUpdate() {
    step(static_cast<float>(Time::fixedDeltaTime()));
}

void Rigidbody::step(float seconds) {
    Vector3 force = force_;
    // Cleared before the early return, so forces added to a kinematic body are dropped rather than
    // saved up for later.
    force_ = Vector3::zero();
    if (kinematic_ || sleeping_ || seconds <= 0) return;
    Vector3 acceleration = force / mass_;
    if (useGravity_) acceleration += Physics::gravity();
    velocity_ += acceleration * seconds;
    // Dividing keeps the velocity from changing sign however large the drag: at drag 1 and 0.02
    // seconds, 10 becomes about 9.8.
    velocity_ = velocity_ / (1 + drag_ * seconds);
    transform()->setPosition(transform()->position() + velocity_ * seconds);
}

}  // namespace engine
