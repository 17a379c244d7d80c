/*
 * Keeps a process-wide list of running colliders and answers ray casts by testing each one in
 * turn. Colliders enter and leave through add and remove; the screen-point form only builds a ray
 * and passes it on.
 */
#include "engine/Physics.h"

#include <algorithm>
#include <vector>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/ScreenRaySource.h"

namespace engine {
namespace {

// Raw pointers, not owned: a collider must be removed before it is freed, or the next cast reads a
// dead object.
std::vector<Collider*>& colliders() {
    static std::vector<Collider*> running;
    return running;
}

}  // namespace

void Physics::add(Collider* collider) {
    colliders().push_back(collider);
}

void Physics::remove(Collider* collider) {
    std::erase(colliders(), collider);
}

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float maxDistance, int layerMask,
                                           QueryTriggers triggers) {
    std::optional<RaycastHit> nearest;
    if (ray.direction.sqrMagnitude() == 0 || maxDistance < 0) return nearest;
    auto mask = static_cast<unsigned>(layerMask);
    for (const Collider* collider : colliders()) {
        if (collider->isDestroying()) continue;
        if (triggers == QueryTriggers::Ignore && collider->isTrigger()) continue;
        int layer = collider->gameObject()->layer();
        // The range check comes first because shifting by a negative or too large count is
        // undefined. Layer 3 tests bit 8 of the mask.
        if (layer < 0 || layer >= LayerMask::kLayerCount || !(mask & (1u << layer))) continue;
        // Each hit shortens the ray for the rest: after one at 10, a later collider is asked only
        // up to 10, so its hit can replace nearest without a comparison.
        float limit = nearest ? nearest->distance : maxDistance;
        auto hit = collider->raycast(ray, limit);
        if (hit) nearest = hit;
    }
    return nearest;
}

std::optional<RaycastHit> Physics::raycast(const ScreenRaySource& camera, Vector2 screenPoint,
                                           float maxDistance, int layerMask,
                                           QueryTriggers triggers) {
    return raycast(camera.screenPointToRay(screenPoint), maxDistance, layerMask, triggers);
}

}  // namespace engine
