/*
 * Turns active canvases into draw commands for one camera, or for the overlay when the camera is
 * null. canvasesFor picks and orders the canvases and places the roots; then the graphics of each
 * are recorded, moved from local to screen space and given the clip of the masks above them. Roots
 * have to be placed first, because positions and clips are computed from their transforms.
 */
#include "engine/ui/CanvasDrawing.h"

#include <algorithm>
#include <optional>

#include "engine/render/Camera.h"
#include "engine/render/WorldPlacement.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Overlay canvases are laid out in pixels by placeRoot, so without a camera world positions
// already are screen positions.
Vector3 toScreen(const Camera* camera, Vector3 world) {
    return camera ? camera->worldToScreenPoint(world) : world;
}

// The screen rectangle of every mask above the graphic, intersected.
std::optional<Rect> clipFor(const Graphic& graphic, const Camera* camera) {
    std::optional<Rect> clip;
    if (!graphic.maskable()) return clip;
    // Starts above the graphic, so a mask on the same object does not clip its own graphic.
    Transform* parent = graphic.transform()->parent();
    for (Transform* at = parent; at; at = at->parent()) {
        auto* mask = at->gameObject()->getComponent<Mask>();
        if (!mask || !mask->isActiveAndEnabled()) continue;
        auto corners = RectTransform::of(at->gameObject())->worldCorners();
        Vector3 a = toScreen(camera, corners[0]), b = toScreen(camera, corners[2]);
        Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        if (clip) {
            float x = std::max(clip->x, r.x), y = std::max(clip->y, r.y);
            float xMax = std::min(clip->xMax(), r.xMax()), yMax = std::min(clip->yMax(), r.yMax());
            // Spans of 0 to 100 and 50 to 200 leave x 50 and width 50. Masks that do not meet
            // leave a zero-sized rectangle, not an empty optional, which would mean no clip.
            r = {x, y, std::max(0.0f, xMax - x), std::max(0.0f, yMax - y)};
        }
        clip = r;
    }
    return clip;
}

// Hides just the mask's own picture; clipFor still clips the graphics below by it.
bool hiddenMaskGraphic(const Graphic& graphic) {
    auto* mask = graphic.gameObject()->getComponent<Mask>();
    return mask && mask->isActiveAndEnabled() && !mask->showMaskGraphic();
}

void recordCanvases(const Camera* camera, CameraPass& pass) {
    std::vector<Graphic*> graphics;
    for (Canvas* canvas : CanvasDrawing::canvasesFor(camera)) {
        graphics.clear();
        canvas->collectGraphics(graphics);
        for (Graphic* graphic : graphics) {
            if (hiddenMaskGraphic(*graphic)) continue;
            DrawCommand command;
            if (!graphic->record(command)) continue;
            command.sortingOrder = canvas->sortingOrder();
            WorldPlacement placement(*graphic->transform());
            for (auto& p : command.positions) p = toScreen(camera, placement.apply(p));
            command.clip = clipFor(*graphic, camera);
            pass.commands.push_back(std::move(command));
        }
    }
}

bool drawnThrough(Canvas& root, const Camera* camera) {
    switch (root.renderMode()) {
        case RenderMode::ScreenSpaceOverlay:
            return camera == nullptr;
        case RenderMode::ScreenSpaceCamera:
            // Without a camera it falls back to the overlay.
            return root.worldCamera() ? root.worldCamera() == camera : camera == nullptr;
        case RenderMode::WorldSpace:
            // A world canvas can be chosen for several cameras, each that sees the layer of its
            // root.
            return camera && camera->seesLayer(root.gameObject()->layer());
    }
    return false;
}

}  // namespace

std::vector<Canvas*> CanvasDrawing::canvasesFor(const Camera* camera) {
    std::vector<Canvas*> chosen;
    for (Canvas* canvas : Canvas::active()) {
        Canvas* root = canvas->rootCanvas();
        if (!drawnThrough(*root, camera)) continue;
        if (canvas == root) canvas->placeRoot();
        chosen.push_back(canvas);
    }
    // Stable, so canvases with equal orders stay in the order of Canvas::active().
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return chosen;
}

void CanvasDrawing::recordForCamera(const Camera& camera, CameraPass& pass) {
    recordCanvases(&camera, pass);
}

void CanvasDrawing::recordOverlay(RenderFrame& frame) {
    CameraPass pass;
    pass.camera = "Overlay";
    // Nothing is cleared, so the UI lands on top of the picture the cameras left.
    pass.clearFlags = CameraClearFlags::Nothing;
    pass.viewport = {0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)};
    recordCanvases(nullptr, pass);
    if (!pass.commands.empty()) frame.passes.push_back(std::move(pass));
}

}  // namespace engine
