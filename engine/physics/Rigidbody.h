#pragma once

#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// A body that the fixed steps move by its velocity, under gravity and drag, with the forces
// added since the last step. It passes through colliders: the game only needs its motion.
class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;

    float mass() const { return mass_; }
    // Masses of 0 or less are refused and logged.
    void setMass(float mass);
    float drag() const { return drag_; }
    void setDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use) { useGravity_ = use; }
    // Kinematic bodies move only when told to.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic) { kinematic_ = kinematic; }
    Vector3 velocity() const { return velocity_; }
    void setVelocity(Vector3 velocity);

    Vector3 position() const;
    void movePosition(Vector3 position);
    // A force (mass times acceleration) acting through the next fixed step.
    void addForce(Vector3 force);

    void sleep();
    void wakeUp() { sleeping_ = false; }
    bool isSleeping() const { return sleeping_; }

    // One fixed step of the given seconds.
    void step(float seconds);

    void readFields(const ComponentFields& fields) override;

  private:
    void FixedUpdate() override;

    float mass_ = 1;
    float drag_ = 0;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool sleeping_ = false;
    Vector3 velocity_;
    Vector3 force_;
};

}  // namespace engine
