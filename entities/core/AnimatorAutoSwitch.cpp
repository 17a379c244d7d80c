/*
 * Writes an integer into the animator that Awake found on the same object, then tells an optional
 * callback. SwitchState can be called directly or reached by the text operation that Awake
 * registers; without an animator neither the write nor the callback happens.
 */
#include "entities/core/AnimatorAutoSwitch.h"

#include <charconv>
#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "entities/core/QOR_AnimatorControl.h"

namespace {

const engine::ComponentRegistration<AnimatorAutoSwitch> registration(
    engine::ComponentModule::MainGame, "AnimatorAutoSwitch");

}  // namespace

AnimatorAutoSwitch::~AnimatorAutoSwitch() = default;

void AnimatorAutoSwitch::Awake() {
    ani = gameObject()->getComponent<engine::Animator>();
    // Clip events pass the state as their text.
    registerOperation("SwitchState", [this](const std::string& text) {
        std::int32_t state = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), state);
        // The whole text must be a number: "12" switches to 12, while "12a" and empty text are
        // ignored.
        if (error == std::errc() && end == text.data() + text.size()) SwitchState(state);
    });
}

void AnimatorAutoSwitch::SwitchState(std::int32_t state) {
    engine::Animator* animator = ani.get();
    if (!animator) return;
    animator->setInteger(QOR_AnimatorControl::kActionParameter, state);
    if (onSwitchStateCallBack) onSwitchStateCallBack(gameObject(), state);
}
