#pragma once

#include <limits>
#include <optional>

#include "engine/LayerMask.h"
#include "engine/RaycastHit.h"
#include "engine/Vector2.h"
#include "engine/render/Ray.h"

namespace engine {

class Camera;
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
    // Through a screen point (pixels from the bottom left) of a camera.
    static std::optional<RaycastHit> raycast(const Camera& camera, Vector2 screenPoint,
                                             float maxDistance = kInfinity,
                                             int layerMask = LayerMask::kEverything,
                                             QueryTriggers triggers = QueryTriggers::Collide);

  private:
    friend class Collider;
    static void add(Collider* collider);
    static void remove(Collider* collider);
};

}  // namespace engine
