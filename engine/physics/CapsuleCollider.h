#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A capsule about the centre along one local axis (0 x, 1 y, 2 z); the height counts its caps.
class CapsuleCollider : public Collider {
  public:
    CapsuleCollider() = default;
    CapsuleCollider(const CapsuleCollider&) = default;

    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    int direction() const { return direction_; }
    // Axes past 0..2 are refused and logged.
    void setDirection(int axis);

    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) const override;
    void readFields(const ComponentFields& fields) override;

  private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

}  // namespace engine
