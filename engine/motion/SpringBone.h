#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

// Secondary motion: the bone swings like a damped spring so that its first child trails behind
// when the bone's parent moves or turns, and settles back to the pose it was given. Steps after
// LateUpdate on game time (a paused game freezes it); disabling puts the bone back in its pose.
class SpringBone : public Component {
  public:
    SpringBone() = default;
    SpringBone(const SpringBone& other)
        : Component(other), stiffness_(other.stiffness_), damping_(other.damping_) {}

    // Pull towards the pose, per second squared per unit of distance.
    float stiffness() const { return stiffness_; }
    void setStiffness(float stiffness) { stiffness_ = stiffness; }
    // Loss of speed, per second.
    float damping() const { return damping_; }
    void setDamping(float damping) { damping_ = damping; }

    // The tip's simulated world position.
    Vector3 tip() const { return tip_; }
    // One step of the spring by seconds of game time.
    void advance(float seconds);

    void readFields(const ComponentFields& fields) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    bool hasTip() const;
    // The pose's tip in world space.
    Vector3 restTip() const;
    Quaternion restRotation() const;

    float stiffness_ = 100;
    float damping_ = 10;
    Quaternion restLocal_;
    Quaternion written_;
    Vector3 axis_;  // the child's local position
    Vector3 tip_;
    Vector3 velocity_;
    bool ready_ = false;
};

}  // namespace engine
