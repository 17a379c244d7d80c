/*
 * Shows one of two look objects according to the toggle's state and passes each change to a single
 * stored callback, hooked up by Awake or AddListener, whichever runs first.
 */
#include "ui/MyToggle.h"

#include <utility>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Text.h"

namespace {

const engine::ComponentRegistration<MyToggle> registration(engine::ComponentModule::MainGame,
                                                           "MyToggle");

}  // namespace

void MyToggle::Awake() {
    hook();
}

void MyToggle::hook() {
    // Without the flag, Awake and AddListener would both subscribe and each change would be
    // reported twice.
    if (isAlreadyAddListener) return;
    isAlreadyAddListener = true;
    onValueChanged().addListener(
        engine::Delegate<void(bool)>::bind(this, &MyToggle::OnValueChanged));
}

void MyToggle::AddListener(Callback callback) {
    hook();
    _callBack = std::move(callback);
}

void MyToggle::SetText(const std::string& str) {
    if (auto* label = offLabel.get()) label->setText(str);
    if (auto* label = onLabel.get()) label->setText(str);
}

void MyToggle::OnValueChanged(bool b) {
    // Refreshed first, so the callback finds the looks already switched.
    refresh();
    if (_callBack) _callBack(b, this);
}

void MyToggle::refresh() {
    if (auto* off = unselect.get()) off->setActive(!isOn());
    if (auto* on = select.get()) on->setActive(isOn());
}
