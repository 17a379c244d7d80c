/*
 * Keeps two sets of hooks: the installed ones, which serve as the default, and the active ones,
 * which calls go through. Setters change only the active set, so reset can copy the default back.
 */
#include "engine/physics/ColliderHooks.h"

namespace engine {

namespace {

struct Hooks {
    ColliderHooks::RaycastFn raycast;
    ColliderHooks::AddColliderFn addCollider;
};

Hooks& installed() {
    // Built on first use, so install works during static initialisation whatever the order of
    // source files.
    static Hooks all;
    return all;
}

Hooks& hooks() {
    static Hooks all;
    return all;
}

}  // namespace

void ColliderHooks::install(RaycastFn raycast, AddColliderFn add) {
    installed() = {std::move(raycast), std::move(add)};
    // Also drops replacements set before the install.
    hooks() = installed();
}

void ColliderHooks::setRaycast(RaycastFn raycast) {
    hooks().raycast = std::move(raycast);
}

void ColliderHooks::setAddCollider(AddColliderFn add) {
    hooks().addCollider = std::move(add);
}

std::optional<RaycastHit> ColliderHooks::raycast(const Ray& ray, float maxDistance, int layerMask) {
    // Calling an empty std::function would throw, so an unset hook means no hit.
    if (!hooks().raycast) return std::nullopt;
    return hooks().raycast(ray, maxDistance, layerMask);
}

void ColliderHooks::addCollider(GameObject& object, PrimitiveType type) {
    if (hooks().addCollider) hooks().addCollider(object, type);
}

void ColliderHooks::reset() {
    hooks() = installed();
}

}  // namespace engine
