/*
 * Reports an object's enabling, disabling and destruction, and each new tap, through optional
 * callbacks that receive the object. LateUpdate looks for a tap that began in this frame and picks
 * the inside or outside callback by testing the rectangle found in Awake.
 */
#include "ui/GuideTrigger.h"

#include "core/GlobalVar.h"
#include "core/LuaManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "ui/ViewTree.h"

namespace {

const engine::ComponentRegistration<GuideTrigger> registration(engine::ComponentModule::MainGame,
                                                               "GuideTrigger");

bool scriptsAlive() {
    return static_cast<bool>(LuaManager::instance().lua);
}

// The pointer of a tap that began this frame: the primary button, else the first touch.
std::optional<engine::Vector2> newTap() {
    // The mouse is asked first, so one frame yields at most one tap even when a touch begins as
    // well.
    if (engine::Input::getMouseButtonDown(0)) return engine::Input::mousePosition();
    const engine::Touch* touch = engine::Input::getTouch(0);
    if (touch && touch->phase == engine::TouchPhase::Began) return touch->position;
    return std::nullopt;
}

}  // namespace

void GuideTrigger::Awake() {
    rt = engine::Ref<engine::RectTransform>(engine::RectTransform::of(gameObject()));
}

void GuideTrigger::OnEnable() {
    call(enableCallBack);
}

void GuideTrigger::OnDisable() {
    // Disabling can also happen after the Lua state is gone, and then the callback must not run.
    if (!scriptsAlive()) {
        engine::Log::error("Lua已经销毁");
        return;
    }
    call(disableCallBack);
}

void GuideTrigger::OnDestroy() {
    if (GlobalVar::isAppQuitting || !scriptsAlive()) return;
    call(destroyCallBack);
}

void GuideTrigger::LateUpdate() {
    const auto tap = newTap();
    if (!tap) return;
    engine::RectTransform* own = rt.get();
    // Without a rectangle the tap counts as landing elsewhere.
    if (own &&
        engine::RectTransform::rectangleContainsScreenPoint(*own, *tap, ViewTree::layerCamera())) {
        engine::Log::info("当前触摸在UI上");
        call(clickSelfCallBack);
    } else {
        engine::Log::info("当前没有触摸在UI上");
        call(clickOtherCallBack);
    }
}
