/*
 * Works out how canvases relate to each other, where a root canvas sits and which graphics belong
 * to it. Nested canvases take their scale and, unless they override it, their sorting order by
 * walking up to their parents. Enabling and disabling keep the shared active list up to date,
 * which is where drawing finds its canvases before it calls placeRoot and collectGraphics.
 */
#include "engine/ui/Canvas.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/CopyMap.h"

#include <algorithm>

#include "engine/platform/Application.h"
#include "engine/render/ActiveList.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderRecorder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasDrawing.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Plugged in as the program loads: any program that makes canvases links this file.
const bool canvasesDrawn = [] {
    RenderRecorder::setCanvasDrawing(&CanvasDrawing::recordForCamera,
                                     &CanvasDrawing::recordOverlay);
    return true;
}();

void collectBelow(const Transform& t, std::vector<Graphic*>& out) {
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        GameObject* child = t.child(i)->gameObject();
        if (!child->activeInHierarchy()) continue;
        // An enabled nested canvas collects its own subtree, so descending here would draw those
        // graphics twice; a disabled one is walked through and its graphics fall to this canvas.
        if (auto* nested = child->getComponent<Canvas>(); nested && nested->enabled()) continue;
        for (Graphic* g : child->getComponents<Graphic>()) {
            if (g->enabled()) out.push_back(g);
        }
        // Children follow their parent in the list, so they are drawn over it.
        collectBelow(*child->transform(), out);
    }
}

}  // namespace

int Canvas::sortingOrder() const {
    Canvas* parent = parentCanvas();
    if (!parent || overrideSorting_) return sortingOrder_;
    return parent->sortingOrder();
}

float Canvas::scaleFactor() const {
    Canvas* parent = parentCanvas();
    return parent ? parent->scaleFactor() : scaleFactor_;
}

// Starts at the parent object, as a search from this object could find this canvas itself.
Canvas* Canvas::parentCanvas() const {
    Transform* parent = transform()->parent();
    return parent ? parent->gameObject()->getComponentInParent<Canvas>() : nullptr;
}

Canvas* Canvas::rootCanvas() {
    Canvas* at = this;
    while (Canvas* parent = at->parentCanvas()) at = parent;
    return at;
}

// The root decides for its nested canvases. A world-space root without a camera uses the main one,
// while a screen-space one without a camera gives null, in line with its being drawn as an
// overlay.
const Camera* Canvas::eventCamera() const {
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    if (root->renderMode_ == RenderMode::ScreenSpaceOverlay) return nullptr;
    if (root->worldCamera()) return root->worldCamera();
    return root->renderMode_ == RenderMode::WorldSpace ? Camera::main() : nullptr;
}

void Canvas::placeRoot() {
    if (!isRootCanvas() || renderMode_ == RenderMode::WorldSpace) return;
    auto* rect = RectTransform::of(gameObject());
    auto w = static_cast<float>(Application::screenWidth());
    auto h = static_cast<float>(Application::screenHeight());
    float scale = scaleFactor_;
    Transform* t = transform();
    if (rect->anchorMin() != Vector2::zero()) rect->setAnchorMin(Vector2::zero());
    if (rect->anchorMax() != Vector2::zero()) rect->setAnchorMax(Vector2::zero());
    if (rect->pivot() != Vector2{0.5f, 0.5f}) rect->setPivot({0.5f, 0.5f});
    Camera* camera = worldCamera();
    if (renderMode_ == RenderMode::ScreenSpaceCamera && camera) {
        // Filling the camera's view at the plane distance.
        Vector3 centre = camera->screenToWorldPoint({w / 2, h / 2, planeDistance_});
        Vector3 corner = camera->screenToWorldPoint({0, h / 2, planeDistance_});
        // Half the screen's width in world units over half its width in pixels: 9.6 units across
        // 960 pixels gives 0.01 units per pixel.
        float unitsPerPixel = Vector3::distance(centre, corner) / (w / 2);
        t->setPosition(centre);
        t->setRotation(camera->transform()->rotation());
        scale = unitsPerPixel * scaleFactor_;
    } else {
        // Here one world unit is one pixel, so the centred pivot goes to the middle of the screen.
        t->setPosition({w / 2, h / 2, 0});
        t->setRotation(Quaternion::identity());
    }
    t->setLocalScale({scale, scale, scale});
    // Size times scale covers the screen: at 1920x1080 and a factor of 2 the rectangle is 960x540.
    // setScaleFactor keeps the factor above zero, so the division holds.
    Vector2 size{w / scaleFactor_, h / scaleFactor_};
    if (rect->sizeDelta() != size) rect->setSizeDelta(size);
}

void Canvas::collectGraphics(std::vector<Graphic*>& out) const {
    for (Graphic* g : gameObject()->getComponents<Graphic>()) {
        if (g->enabled()) out.push_back(g);
    }
    collectBelow(*transform(), out);
}

const std::vector<Canvas*>& Canvas::active() {
    return ActiveList<Canvas>::items();
}

void Canvas::OnEnable() {
    ActiveList<Canvas>::add(this);
}

void Canvas::OnDisable() {
    ActiveList<Canvas>::remove(this);
}

void Canvas::readFields(const ComponentFields& fields) {
    readEnumField(fields, "renderMode", renderMode_, 3);
    fields.read("planeDistance", planeDistance_);
    fields.read("overrideSorting", overrideSorting_);
    fields.read("sortingOrder", sortingOrder_);
    if (auto camera = fields.component<Camera>("worldCamera")) worldCamera_ = camera;
}

void Canvas::remapReferences(const CopyMap& copies) {
    copies.remap(worldCamera_);
}

}  // namespace engine
