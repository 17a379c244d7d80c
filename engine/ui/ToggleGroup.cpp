/*
 * Keeps the list of registered toggles and, when one turns on, turns the others off. The list
 * holds plain pointers, so a toggle takes itself out when it is disabled or changes group.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace engine {

void ToggleGroup::registerToggle(Toggle* toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), toggle) == toggles_.end()) {
        toggles_.push_back(toggle);
    }
}

void ToggleGroup::unregisterToggle(Toggle* toggle) {
    std::erase(toggles_, toggle);
}

void ToggleGroup::notifyToggleOn(Toggle* toggle) {
    for (Toggle* other : toggles_) {
        if (other != toggle && other->isOn()) {
            other->isOn_ = false;
            other->showGraphic();
            other->onValueChanged().invoke(false);
        }
    }
}

bool ToggleGroup::anyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
    std::vector<Toggle*> on;
    for (Toggle* t : toggles_) {
        if (t->isOn()) on.push_back(t);
    }
    return on;
}

void ToggleGroup::setAllTogglesOff() {
    bool allow = allowSwitchOff_;
    // With switching off disallowed, set would refuse to turn off the last toggle.
    allowSwitchOff_ = true;
    // Walks a copy because listeners called from setIsOn may register or unregister toggles.
    for (Toggle* t : std::vector<Toggle*>(toggles_)) t->setIsOn(false);
    allowSwitchOff_ = allow;
}

}  // namespace engine
