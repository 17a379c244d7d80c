#pragma once

#include <limits>
#include <optional>

#include "engine/physics/Ray.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/LayerMask.h"

namespace engine {

class Collider;

enum class QueryTriggers { Collide, Ignore };

// Ray casts against the running colliders. Main thread only. Rendering's collider hooks (the
// UI's physics raycaster, colliders of primitives) are served from here.
class Physics {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance on the layers of the mask.
    static std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kInfinity,
                                             int layerMask = LayerMask::kEverything,
                                             QueryTriggers triggers = QueryTriggers::Collide);

    // The acceleration that pulls rigid bodies down; settable for the run.
    static Vector3 gravity();
    static void setGravity(Vector3 gravity);

  private:
    friend class Collider;
    static void add(Collider* collider);
    static void remove(Collider* collider);
};

}  // namespace engine
