#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A sphere about the centre; its radius grows with the largest axis of the object's scale.
class SphereCollider : public Collider {
  public:
    SphereCollider() = default;
    SphereCollider(const SphereCollider&) = default;

    float radius() const { return radius_; }
    void setRadius(float radius);

    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) const override;
    void readFields(const ComponentFields& fields) override;

  private:
    float radius_ = 0.5f;
};

}  // namespace engine
