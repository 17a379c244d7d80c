/*
 * Tests the graphics of one canvas against a screen point and appends the hits to the caller's
 * list, so several raycasters can fill the same one. Enabling and disabling keep the shared active
 * list in step, which is how callers find the raycasters to ask.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/render/ActiveList.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Without a camera the view direction is the world forward axis. A graphic seen exactly edge-on
// gives a dot product of 0 and still counts as facing the viewer.
bool facesAway(const Graphic& graphic, const Camera* camera) {
    Vector3 forward = graphic.transform()->forward();
    Vector3 view = camera ? camera->transform()->forward() : Vector3::forward();
    return Vector3::dot(forward, view) < 0;
}

}  // namespace

void GraphicRaycaster::raycast(Vector2 screen, std::vector<RaycastResult>& results) const {
    auto* canvas = getComponent<Canvas>();
    if (!canvas) return;
    const Camera* camera = canvas->eventCamera();
    if (camera && !camera->pixelRect().contains(screen)) return;
    std::vector<Graphic*> graphics;
    canvas->collectGraphics(graphics);
    std::vector<RaycastResult> hits;
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        Graphic* graphic = graphics[i];
        if (!graphic->raycastTarget() || !graphic->raycast(screen, camera)) continue;
        if (!CanvasGroup::blocksRaycastsAt(*graphic->transform())) continue;
        if (ignoreReversed_ && facesAway(*graphic, camera)) continue;
        RaycastResult hit;
        hit.gameObject = graphic->gameObject();
        hit.camera = camera;
        hit.sortingOrder = canvas->sortingOrder();
        // Depth is the position in the collected order, and later graphics count as nearer the
        // top: hits at 0, 2 and 5 come out as 5, 2, 0.
        hit.depth = static_cast<int>(i);
        hit.screenPosition = screen;
        hit.worldPosition = graphic->transform()->position();
        // Without a camera the distance keeps the default of RaycastResult.
        if (camera) {
            hit.distance = camera->worldToScreenPoint(hit.worldPosition).z;
        }
        hits.push_back(hit);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
        return a.depth > b.depth;
    });
    // Only this canvas's hits were sorted; results already in the list keep their order, and
    // ordering between canvases is left to the caller.
    results.insert(results.end(), hits.begin(), hits.end());
}

const std::vector<GraphicRaycaster*>& GraphicRaycaster::active() {
    return ActiveList<GraphicRaycaster>::items();
}

void GraphicRaycaster::OnEnable() {
    ActiveList<GraphicRaycaster>::add(this);
}

void GraphicRaycaster::OnDisable() {
    ActiveList<GraphicRaycaster>::remove(this);
}

}  // namespace engine
