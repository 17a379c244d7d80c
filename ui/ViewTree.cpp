/*
 * Builds the UI layers and their masks the first time they are asked for and keeps both in maps
 * keyed by layer. The int overloads check the range, log a bad number and pass on to the enum
 * overloads, which do the work. A mask request fetches its layer through GetLayer, so showing a
 * mask can also create the layer beneath it. The screen lock sits on top of this as a set of keys
 * that drives the loading layer's mask.
 */
#include "ui/ViewTree.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/Empty4Raycast.h"

namespace {

const engine::ComponentRegistration<ViewTree> registration(engine::ComponentModule::MainGame,
                                                           "ViewTree");

const char* layerName(ViewTreeLayer layer) {
    static const char* names[] = {"MainViewLayer", "FirstLayer",   "SecondLayer", "ThirdLayer",
                                  "GuideLayer",    "LoadingLayer", "TipsLayer"};
    int index = static_cast<int>(layer);
    // The bounds Beg (-1) and Eof (7) fall outside the table and get the fallback name.
    return index >= 0 && index <= 6 ? names[index] : "GameObject";
}

// Fills its parent.
void stretch(engine::GameObject* object, float z) {
    auto* rect = engine::RectTransform::of(object);
    rect->setAnchorMin({0, 0});
    rect->setAnchorMax({1, 1});
    rect->setPivot({0.5f, 0.5f});
    rect->setSizeDelta({0, 0});
    rect->setAnchoredPosition3D({0, 0, z});
}

}  // namespace

void ViewTree::Awake() {
    // UICamera is looked up from this transform, Main Camera by name through GameObject; a camera
    // that is not found leaves its reference unset.
    if (engine::Transform* camera = transform()->find("UICamera")) {
        _uiCamera = camera->gameObject()->getComponent<engine::Camera>();
    }
    if (engine::GameObject* main = engine::GameObject::find("Main Camera")) {
        _mainCamera = main->getComponent<engine::Camera>();
    }
    lockDic.clear();
}

engine::GameObject* ViewTree::GetLayer(int layer) {
    if (!inRange(layer)) {
        engine::Log::error(kNoSuchLayer);
        return nullptr;
    }
    return GetLayer(static_cast<ViewTreeLayer>(layer));
}

engine::GameObject* ViewTree::GetLayer(ViewTreeLayer layer) {
    // operator[] adds an empty reference for a layer not requested before, so null here means the
    // layer must be built.
    if (engine::GameObject* built = _dicLayer[layer].get()) return built;
    engine::GameObject* object = buildLayer(layer);
    _dicLayer[layer] = object;
    return object;
}

engine::GameObject* ViewTree::buildLayer(ViewTreeLayer layer) {
    int value = static_cast<int>(layer);
    auto* object = engine::GameObject::create(layerName(layer));
    object->setLayer(kUiRenderLayer);
    engine::RectTransform::of(object);
    object->transform()->setParent(transform(), false);
    // Each layer sits 1000 units further along negative z: GuideLayer (4) lands at -4000.
    stretch(object, value * -1000.0f);
    auto* canvas = object->getComponent<engine::Canvas>();
    if (!canvas) canvas = object->addComponent<engine::Canvas>();
    canvas->setOverrideSorting(true);
    // Orders run from -3 for MainViewLayer to 3 for TipsLayer.
    canvas->setSortingOrder(GetLayerOrder(value));
    object->addComponent<engine::GraphicRaycaster>()->setIgnoreReversedGraphics(true);
    return object;
}

// Replaces the order 1 (4 - 3) that the guide layer is built with, creating the layer first if
// needed.
void ViewTree::SetGuideLayerOrder(int order) {
    engine::GameObject* layer = GetLayer(ViewTreeLayer::GuideLayer);
    auto* canvas = layer->getComponent<engine::Canvas>();
    if (!canvas) {
        canvas = layer->addComponent<engine::Canvas>();
        canvas->setOverrideSorting(true);
    }
    canvas->setSortingOrder(order);
}

void ViewTree::SetMask(int layer, bool active) {
    if (!inRange(layer)) {
        engine::Log::error(kNoSuchLayer);
        return;
    }
    SetMask(static_cast<ViewTreeLayer>(layer), active);
}

void ViewTree::SetMask(ViewTreeLayer layer, bool active) {
    auto found = _dicMask.find(layer);
    engine::GameObject* mask = found == _dicMask.end() ? nullptr : found->second.get();
    // Hiding never builds a mask; without one there is nothing to do.
    if (!active) {
        if (mask) mask->setActive(false);
        return;
    }
    if (mask) {
        mask->setActive(true);
    } else {
        mask = buildMask(layer);
        _dicMask[layer] = mask;
    }
    // First child: below the layer's content, above every lower layer.
    mask->transform()->setAsFirstSibling();
}

engine::GameObject* ViewTree::buildMask(ViewTreeLayer layer) {
    auto* mask = engine::GameObject::create("mask");
    mask->setLayer(kUiRenderLayer);
    engine::RectTransform::of(mask);
    mask->transform()->setParent(GetLayer(layer)->transform(), false);
    stretch(mask, 0);
    // The tips mask gets no tint, while the others darken what lies below with black at 75%
    // opacity.
    if (layer == ViewTreeLayer::TipsLayer) {
        mask->addComponent<Empty4Raycast>();
    } else {
        mask->addComponent<engine::Image>()->setColor({0, 0, 0, 0.75f});
    }
    return mask;
}

void ViewTree::LockScreen(bool isLock, const std::string& way) {
    if (isLock) {
        // Keys are not counted: locking twice with "a" needs a single release of "a".
        if (!lockDic.insert(way).second) return;
        SetMask(ViewTreeLayer::LoadingLayer, true);
        return;
    }
    lockDic.erase(way);
    // With "a" and "b" held, releasing "a" keeps the mask up and releasing "b" then hides it.
    if (lockDic.empty()) SetMask(ViewTreeLayer::LoadingLayer, false);
}
