/*
 * A two-state control. Clicks, submits and the public setters all end in set, which stores the
 * state, has the group turn its other toggles off, updates the graphic and then calls the
 * listeners. Membership is kept on both sides, so setGroup leaves the old group before it joins
 * the new one.
 */
#include "engine/ui/Toggle.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/CopyMap.h"

#include "engine/ui/ToggleGroup.h"

namespace engine {

void Toggle::setGraphic(Graphic* graphic) {
    graphic_ = graphic;
    showGraphic();
}

void Toggle::setGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->unregisterToggle(this);
    group_ = group;
    if (group) {
        group->registerToggle(this);
        if (isOn_) group->notifyToggleOn(this);
    }
}

bool Toggle::handlesMore(EventType type) const {
    return type == EventType::PointerClick || type == EventType::Submit;
}

void Toggle::onMore(EventType type, PointerEventData& data) {
    if (type == EventType::PointerClick && data.button != PointerButton::Left) return;
    if (isInteractable()) setIsOn(!isOn_);
}

void Toggle::OnDisable() {
    if (ToggleGroup* group = group_.get()) group->unregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* group = group_.get();
    // The last toggle on in a group that does not allow none stays on.
    if (!on && group && !group->allowSwitchOff() && group->anyTogglesOn() &&
        group->activeToggles().size() == 1 && notify) {
        // Without notify this refusal does not apply, so setIsOnWithoutNotify can leave the group
        // with none on.
        return;
    }
    // Stored before the group and the listeners run, so they see the new state.
    isOn_ = on;
    if (on && group) group->notifyToggleOn(this);
    showGraphic();
    if (notify) onValueChanged_.invoke(isOn_);
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic()) g->crossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0, true);
}

void Toggle::readFields(const ComponentFields& fields) {
    Selectable::readFields(fields);
    fields.read("isOn", isOn_);
    if (auto graphic = fields.component<Graphic>("graphic")) graphic_ = graphic;
    // isOn_ is read first because setGroup turns the others off only if this toggle is already on.
    if (auto group = fields.component<ToggleGroup>("group")) setGroup(group.get());
    showGraphic();
}

void Toggle::remapReferences(const CopyMap& copies) {
    Selectable::remapReferences(copies);
    copies.remap(graphic_);
    copies.remap(group_);
}

}  // namespace engine
