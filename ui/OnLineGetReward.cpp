/*
 * Counts time down in Update, stepping the scroll position each frame, and deactivates the object
 * at zero; time must be set again before the object is shown once more.
 */
#include "ui/OnLineGetReward.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/ScrollRect.h"

namespace {

const engine::ComponentRegistration<OnLineGetReward> registration(engine::ComponentModule::MainGame,
                                                                  "OnLineGetReward");

}  // namespace

void OnLineGetReward::Awake() {
    rtscroll = engine::Ref<engine::ScrollRect>(gameObject()->getComponent<engine::ScrollRect>());
    if (!rtscroll) engine::Log::error("rtscroll 不能为空！！！");
}

void OnLineGetReward::Update() {
    time -= static_cast<float>(engine::Time::deltaTime());
    if (time <= 0) {
        gameObject()->setActive(false);
        return;
    }
    engine::ScrollRect* scroll = rtscroll.get();
    // A lenght of 0 would divide by zero below.
    if (!scroll || lenght <= 0) return;
    const float at = scroll->verticalNormalizedPosition();
    // Ten entries give steps of 1 / 8 = 0.125; after reaching 1 the list restarts at 0.
    scroll->setVerticalNormalizedPosition(at >= 1 ? 0 : at + 1 / (lenght * 0.8f));
}
