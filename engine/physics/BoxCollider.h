#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// An axis-aligned box of the object's local space (it turns and scales with the object).
// A size of zero on one axis makes a flat quad that rays can still hit.
class BoxCollider : public Collider {
  public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider&) = default;

    Vector3 size() const { return size_; }
    void setSize(Vector3 size);

    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) const override;
    void readFields(const ComponentFields& fields) override;

  private:
    Vector3 size_ = Vector3::one();
};

}  // namespace engine
