#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// Which sides of the controller met a collider in its last move; flags that combine.
enum class CollisionFlags { None = 0, Sides = 1, Above = 2, Below = 4 };

// An upright capsule that moves its object by the motion asked, stopping short of the other
// colliders on the way (triggers let it pass).
class CharacterController : public Collider {
  public:
    static constexpr float kGravity = 9.81f;

    CharacterController() = default;
    CharacterController(const CharacterController&) = default;

    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    float slopeLimit() const { return slopeLimit_; }
    void setSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    float stepOffset() const { return stepOffset_; }
    void setStepOffset(float offset) { stepOffset_ = offset; }
    float skinWidth() const { return skinWidth_; }
    void setSkinWidth(float width);

    // A world offset; gives the sides that stopped it.
    int move(Vector3 motion);
    // Walks at a speed per second over the ground, falling while nothing is below; the
    // vertical part of the speed is ignored. True when it ended on the ground.
    bool simpleMove(Vector3 speed);
    bool isGrounded() const { return (flags_ & static_cast<int>(CollisionFlags::Below)) != 0; }
    int collisionFlags() const { return flags_; }
    // Of the last move, per second of the frame.
    Vector3 velocity() const { return velocity_; }

    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) const override;
    void readFields(const ComponentFields& fields) override;

  private:
    // How far the controller can go from `from` along a unit direction before its `extent`
    // (radius or half height) and skin reach a collider; `wanted` when nothing is in the way.
    float room(Vector3 from, Vector3 direction, float wanted, float extent) const;

    float radius_ = 0.5f;
    float height_ = 2;
    float slopeLimit_ = 45;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.08f;
    int flags_ = 0;
    Vector3 velocity_;
    float fallSpeed_ = 0;
};

}  // namespace engine
