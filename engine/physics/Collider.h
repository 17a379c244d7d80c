#pragma once

#include <optional>

#include "engine/core/Vector3.h"
#include "engine/physics/Ray.h"
#include "engine/physics/RayShapes.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"

namespace engine {

// A shape that ray casts can hit, placed by its object's transform. Only enabled colliders on
// active objects take part; the centre is in the object's local space.
class Collider : public Component {
  public:
    Vector3 center() const { return center_; }
    void setCenter(Vector3 center) { center_ = center; }
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger) { trigger_ = trigger; }

    // The nearest point where the ray enters the shape within maxDistance; a ray that starts
    // inside the shape does not hit it.
    virtual std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance) const = 0;

    void readFields(const ComponentFields& fields) override;

  protected:
    Collider() = default;
    Collider(const Collider& other)
        : Component(other), center_(other.center_), trigger_(other.trigger_) {}

    void OnEnable() override;
    void OnDisable() override;
    // A hit at a point of the object's local space, with its local normal.
    std::optional<RaycastHit> hitAt(const Ray& ray, Vector3 localPoint, Vector3 localNormal,
                                    float maxDistance) const;
    // A hit at a distance along the ray, with its world normal.
    RaycastHit worldHit(const Ray& ray, float distance, Vector3 normal) const;
    // The hit of a shape test when it lies within maxDistance.
    std::optional<RaycastHit> within(const Ray& ray, const std::optional<ShapeHit>& hit,
                                     float maxDistance) const;

  private:
    Vector3 center_;
    bool trigger_ = false;
};

}  // namespace engine
