/*
 * Answers pointer queries with at most one collider hit from the camera on the same object.
 * Enabled instances register themselves in an active list, which active() exposes; raycast appends
 * to the caller's results and leaves earlier entries alone.
 */
#include "engine/ui/PhysicsRaycaster.h"

#include <algorithm>

#include "engine/physics/ColliderHooks.h"
#include "engine/render/ActiveList.h"
#include "engine/render/Camera.h"

namespace engine {

void PhysicsRaycaster::raycast(Vector2 screen, std::vector<RaycastResult>& results) const {
    auto* camera = getComponent<Camera>();
    if (!camera || !camera->pixelRect().contains(screen)) return;
    Ray ray = camera->screenPointToRay({screen.x, screen.y, 0});
    // Near 1 and far 100 give a reach of 99.
    float reach = camera->farClipPlane() - camera->nearClipPlane();
    // A layer must be in both masks; the default event mask of -1 leaves the choice to the camera.
    auto hit = ColliderHooks::raycast(ray, reach, eventMask_ & camera->cullingMask());
    if (!hit || !hit->object) return;
    RaycastResult result;
    result.gameObject = hit->object;
    result.camera = camera;
    result.distance = hit->distance;
    result.screenPosition = screen;
    result.worldPosition = hit->point;
    result.fromGraphic = false;
    results.push_back(result);
}

const std::vector<PhysicsRaycaster*>& PhysicsRaycaster::active() {
    return ActiveList<PhysicsRaycaster>::items();
}

void PhysicsRaycaster::OnEnable() {
    ActiveList<PhysicsRaycaster>::add(this);
}

void PhysicsRaycaster::OnDisable() {
    ActiveList<PhysicsRaycaster>::remove(this);
}

}  // namespace engine
