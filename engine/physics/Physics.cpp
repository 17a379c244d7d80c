/*
 * Keeps the list of running colliders, which add and remove themselves, and answers a ray cast by
 * asking each eligible one in turn while narrowing the distance. It also installs itself behind
 * ColliderHooks at load time, so callers of the hooks reach the same list.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderHooks.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

Vector3& currentGravity() {
    static Vector3 gravity{0, -9.81f, 0};
    return gravity;
}

std::vector<Collider*>& colliders() {
    // Pointers are not owned; a collider must leave the list before it dies.
    static std::vector<Collider*> running;
    return running;
}

// Quads get a flat box, spheres a sphere of their mesh's size.
void addPrimitiveCollider(GameObject& object, PrimitiveType type) {
    if (type == PrimitiveType::Quad) {
        // The zero depth makes a flat box in the quad's own plane.
        object.addComponent<BoxCollider>()->setSize({1, 1, 0});
    } else {
        object.addComponent<SphereCollider>()->setRadius(0.5f);
    }
}

// Plugged in as the program loads, so rendering finds colliders without knowing this class.
const bool hooked = [] {
    ColliderHooks::install(
        [](const Ray& ray, float maxDistance, int layerMask) {
            // Leaves the trigger choice at its default, so casts made through the hook also hit
            // triggers.
            return Physics::raycast(ray, maxDistance, layerMask);
        },
        &addPrimitiveCollider);
    return true;
}();

}  // namespace

Vector3 Physics::gravity() {
    return currentGravity();
}

void Physics::setGravity(Vector3 gravity) {
    currentGravity() = gravity;
}

void Physics::add(Collider* collider) {
    colliders().push_back(collider);
}

void Physics::remove(Collider* collider) {
    std::erase(colliders(), collider);
}

std::optional<RaycastHit> Physics::raycast(const Ray& given, float maxDistance, int layerMask,
                                           QueryTriggers triggers) {
    std::optional<RaycastHit> nearest;
    // Colliders measure distance along a unit direction, so a given (0, 0, 10) must not stretch
    // the result tenfold.
    Ray ray{given.origin, given.direction.normalized()};
    if (ray.direction.sqrMagnitude() == 0 || maxDistance < 0) return nearest;
    auto mask = static_cast<unsigned>(layerMask);
    for (const Collider* collider : colliders()) {
        // A collider being destroyed may still be listed, and must not be handed out in a hit.
        if (collider->isDestroying()) continue;
        if (triggers == QueryTriggers::Ignore && collider->isTrigger()) continue;
        int layer = collider->gameObject()->layer();
        // The range is checked first, since shifting by a negative or too large layer is
        // undefined.
        if (layer < 0 || layer >= LayerMask::kLayerCount || !(mask & (1u << layer))) continue;
        // Later colliders are asked only for hits within the best distance so far. The result is
        // then replaced without comparing, so each raycast override must respect the limit it is
        // given.
        float limit = nearest ? nearest->distance : maxDistance;
        auto hit = collider->raycast(ray, limit);
        if (hit) nearest = hit;
    }
    return nearest;
}

}  // namespace engine
