/*
 * Shows loading progress as a slider position and a coloured caption. Awake looks up both child
 * components, and setText may be called before that.
 */
#include "ui/LoadProgressBar.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

const engine::ComponentRegistration<LoadProgressBar> registration(engine::ComponentModule::MainGame,
                                                                  "LoadProgressBar");

template <typename T>
T* childComponent(engine::Transform* parent, const char* name) {
    engine::Transform* found = parent->find(name);
    return found ? found->gameObject()->getComponent<T>() : nullptr;
}

}  // namespace

void LoadProgressBar::Awake() {
    fg = childComponent<engine::Slider>(transform(), "progress");
    label = childComponent<engine::Text>(transform(), "status");
    // Applies a caption that setText kept while there was no label, then drops it.
    auto pending = obj.find("label");
    if (pending == obj.end() || !label) return;
    label->setText(pending->second);
    obj.erase(pending);
}

void LoadProgressBar::setText(const std::string& value) {
    std::string markup = "<color=\"f2ecf8\">" + value + "</color>";
    if (auto* text = label.get()) {
        text->setText(markup);
    } else {
        obj["label"] = markup;
    }
}

void LoadProgressBar::setValue(int value) {
    // The stored value is scaled to _max with integer division, while the slider gets a fraction:
    // 50 stores 50 * 595 / 100 = 297 and sets the slider to 0.5.
    _value = value * _max / 100;
    if (auto* slider = fg.get()) slider->setValue(value * 0.01f);
}

void LoadProgressBar::setLocation(float x, float y) {
    transform()->setLocalPosition({x, y, 0});
}
