#pragma once

#include <limits>
#include <optional>

#include "engine/LayerMask.h"
#include "engine/Ray.h"
#include "engine/RaycastHit.h"
#include "engine/Vector2.h"

namespace engine {

class Collider;
class ScreenRaySource;

enum class QueryTriggers { Collide, Ignore };

// Ray casts against the running colliders. Main thread only.
class Physics {
  public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit within maxDistance on the layers of the mask.
    static std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kInfinity,
                                             int layerMask = LayerMask::kEverything,
                                             QueryTriggers triggers = QueryTriggers::Collide);
    // Through a screen point of a camera.
    static std::optional<RaycastHit> raycast(const ScreenRaySource& camera, Vector2 screenPoint,
                                             float maxDistance = kInfinity,
                                             int layerMask = LayerMask::kEverything,
                                             QueryTriggers triggers = QueryTriggers::Collide);

  private:
    friend class Collider;
    static void add(Collider* collider);
    static void remove(Collider* collider);
};

}  // namespace engine
