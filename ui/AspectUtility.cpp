/*
 * Chooses a target aspect ratio when the component wakes and shrinks the camera's viewport to it,
 * leaving bars at the sides or at top and bottom. Awake finds the camera and decides whether
 * fitting is needed, then SetCamera does the arithmetic and adds a second camera that paints the
 * bars. The chosen ratio and both cameras are static, so instances share them and the last one to
 * wake decides.
 */
#include "ui/AspectUtility.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "resources/GameConfigParams.h"

namespace {

const engine::ComponentRegistration<AspectUtility> registration(engine::ComponentModule::MainGame,
                                                                "AspectUtility");

// Cuts off instead of rounding: 1.777778 gives 177, and so does 1.7701.
int twoDecimals(float value) {
    return static_cast<int>(value * 100);
}

}  // namespace

void AspectUtility::Awake() {
    engine::Camera* camera = getComponent<engine::Camera>();
    if (!camera) {
        auto* canvas = getComponent<engine::Canvas>();
        camera = canvas ? canvas->worldCamera() : nullptr;
    }
    cam = camera;
    if (!camera) return;
    float aspect = camera->aspect();
    if (std::fabs(aspect - _wantedAspectRatio) < 0.01f) return;
    if (auto* scaler = getComponent<engine::CanvasScaler>()) {
        scaler->setMatchWidthOrHeight(aspect > _wantedAspectRatio ? 1.0f : 0.0f);
    }
    std::string maxAspect = GameConfigParams::getParam("maxaspect");
    if (!maxAspect.empty()) {
        char* end = nullptr;
        float value = std::strtof(maxAspect.c_str(), &end);
        // Text that doesn't start with a number leaves end at the start; such text, zero and
        // negatives keep the default maximum.
        if (end != maxAspect.c_str() && value > 0) _maxAspectRatio = value;
    }
    // Screens wider than the maximum are fitted to the maximum, not cut down to 16:9.
    if (aspect < _wantedAspectRatio) {
        wantedAspectRatio = _wantedAspectRatio;
    } else if (aspect > _maxAspectRatio) {
        wantedAspectRatio = _maxAspectRatio;
    } else {
        return;
    }
    SetCamera();
}

void AspectUtility::SetCamera() {
    engine::Camera* camera = cam.get();
    if (!camera) return;
    float a = camera->aspect();
    float w = wantedAspectRatio;
    if (twoDecimals(a) == twoDecimals(w)) {
        camera->setRect({0, 0, 1, 1});
        if (auto* background = backgroundCam.get())
            engine::Object::destroy(background->gameObject());
        return;
    }
    if (a > w) {
        // On a 2.4 screen with a target of 2.16667 the inset is about 0.097, so each side bar
        // takes about 0.049 of the width.
        float inset = 1 - w / a;
        camera->setRect({inset / 2, 0, 1 - inset, 1});
    } else {
        // On a 4:3 screen with a 16:9 target the inset is 0.25, giving a viewport of height 0.75
        // that starts at 0.125.
        float inset = 1 - a / w;
        camera->setRect({0, inset / 2, 1, 1 - inset});
    }
    if (backgroundCam) return;
    auto* object = engine::GameObject::create("BackgroundCam");
    auto* background = object->addComponent<engine::Camera>();
    // The lowest depth makes this camera draw first, and the empty culling mask leaves just its
    // black clear colour, which stays visible in the bars.
    background->setDepth(-2147483648.0f);
    background->setClearFlags(engine::CameraClearFlags::SolidColor);
    background->setBackgroundColor({0, 0, 0, 1});
    background->setCullingMask(0);
    backgroundCam = background;
}
