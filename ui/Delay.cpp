/*
 * Hides its object when it is enabled and schedules a named call that shows it after delayTime.
 */
#include "ui/Delay.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace {

const engine::ComponentRegistration<Delay> registration(engine::ComponentModule::MainGame, "Delay");

}  // namespace

Delay::Delay() {
    registerOperation("DelayFunc", [this] { DelayFunc(); });
}

void Delay::OnEnable() {
    // Still true while DelayFunc activates the object, so that enabling stops here.
    if (hasDelay) return;
    hasDelay = true;
    gameObject()->setActive(false);
    invoke("DelayFunc", delayTime);
}

void Delay::DelayFunc() {
    gameObject()->setActive(true);
    hasDelay = false;
}
