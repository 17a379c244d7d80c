#pragma once

#include <functional>
#include <optional>

#include "engine/core/Vector3.h"
#include "engine/physics/Ray.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class GameObject;

enum class PrimitiveType { Quad, Sphere };

// Where the physics side plugs in: rays against colliders, and colliders for primitives. Left
// empty, rays hit nothing and primitives get no collider. The physics side installs its hooks
// as the program loads; others may replace them until the next reset.
class ColliderHooks {
  public:
    using RaycastFn =
        std::function<std::optional<RaycastHit>(const Ray&, float maxDistance, int layerMask)>;
    using AddColliderFn = std::function<void(GameObject&, PrimitiveType)>;

    static void install(RaycastFn raycast, AddColliderFn add);
    static void setRaycast(RaycastFn raycast);
    static void setAddCollider(AddColliderFn add);
    // The nearest collider hit within maxDistance on the masked layers.
    static std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance, int layerMask);
    static void addCollider(GameObject& object, PrimitiveType type);
    // Back to the installed hooks.
    static void reset();
};

}  // namespace engine
