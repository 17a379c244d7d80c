/*
 * Keeps three flags (pointer inside, pointer down, selected) up to date from events and derives
 * one visual state from them. Each handler changes its flag and then calls
 * evaluateAndTransition(), which works out the state and passes it to doStateTransition() for
 * tinting. The state is never stored, so whatever else affects it, such as interactability, must
 * trigger a new evaluation. Events outside the basic six go to handlesMore() and onMore(), which
 * subclasses override.
 */
#include "engine/ui/Selectable.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/CopyMap.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void Selectable::setInteractable(bool interactable) {
    if (interactable_ == interactable) return;
    interactable_ = interactable;
    // The flag is already false here, so an evaluation triggered while the selection is cleared
    // yields Disabled.
    if (!interactable_ && EventSystem::current() &&
        EventSystem::current()->currentSelectedGameObject() == gameObject()) {
        EventSystem::current()->setSelectedGameObject(nullptr);
    }
    evaluateAndTransition();
}

bool Selectable::isInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::interactableAt(*transform());
}

void Selectable::setColors(const ColorBlock& colors) {
    colors_ = colors;
    evaluateAndTransition();
}

// The order of the tests is the priority. A selected control under the pointer shows Selected, not
// Highlighted, and one held down stays Pressed even after the pointer leaves it.
SelectionState Selectable::currentSelectionState() const {
    if (!isInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

// The six cases must match those in onEvent(), just as a subclass's handlesMore() must match its
// onMore().
bool Selectable::handlesEvent(EventType type) const {
    switch (type) {
        case EventType::PointerDown:
        case EventType::PointerUp:
        case EventType::PointerEnter:
        case EventType::PointerExit:
        case EventType::Select:
        case EventType::Deselect:
            return true;
        default:
            return handlesMore(type);
    }
}

void Selectable::onEvent(EventType type, PointerEventData& data) {
    switch (type) {
        case EventType::PointerDown:
            return onPointerDown(data);
        case EventType::PointerUp:
            return onPointerUp(data);
        case EventType::PointerEnter:
            return onPointerEnter(data);
        case EventType::PointerExit:
            return onPointerExit(data);
        case EventType::Select:
            return onSelect(data);
        case EventType::Deselect:
            return onDeselect(data);
        default:
            return onMore(type, data);
    }
}

void Selectable::onPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    if (isInteractable() && EventSystem::current()) {
        EventSystem::current()->setSelectedGameObject(gameObject());
    }
    // Recorded even when the control is not interactable: Disabled takes precedence in the state,
    // and if the control becomes interactable while still held, the next evaluation shows Pressed.
    pointerDown_ = true;
    evaluateAndTransition();
}

// Does not ask whether the control is interactable, so a press that began before it was switched
// off is still released.
void Selectable::onPointerUp(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    pointerDown_ = false;
    evaluateAndTransition();
}

void Selectable::onPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    evaluateAndTransition();
}

void Selectable::onPointerExit(PointerEventData&) {
    pointerInside_ = false;
    evaluateAndTransition();
}

void Selectable::onSelect(PointerEventData&) {
    hasSelection_ = true;
    evaluateAndTransition();
}

void Selectable::onDeselect(PointerEventData&) {
    hasSelection_ = false;
    evaluateAndTransition();
}

void Selectable::OnEnable() {
    // Instant, so the control appears in its proper tint instead of fading from an earlier one.
    evaluateAndTransition(true);
}

void Selectable::OnDisable() {
    // The matching up, exit or deselect event may not arrive while disabled, and a flag left set
    // would show a stale state on the next enable.
    pointerDown_ = pointerInside_ = hasSelection_ = false;
    // Normal is requested outright, because evaluating a component that is no longer active would
    // give Disabled.
    doStateTransition(SelectionState::Normal, true);
}

void Selectable::evaluateAndTransition(bool instant) {
    doStateTransition(currentSelectionState(), instant);
}

void Selectable::doStateTransition(SelectionState state, bool instant) {
    Graphic* graphic = targetGraphic();
    // Without colour tinting or a target graphic the state has no visible effect, but the flags
    // are still tracked.
    if (transition_ != Transition::ColorTint || !graphic) return;
    Color tint = colors_.normalColor;
    switch (state) {
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            tint = colors_.highlightedColor;
            break;
        case SelectionState::Pressed:
            tint = colors_.pressedColor;
            break;
        case SelectionState::Selected:
            tint = colors_.selectedColor;
            break;
        case SelectionState::Disabled:
            tint = colors_.disabledColor;
            break;
    }
    float m = colors_.colorMultiplier;
    // The multiplier scales alpha too: at 2, the default disabled colour (0.78, 0.78, 0.78, 0.5)
    // becomes (1.56, 1.56, 1.56, 1), which is no longer translucent.
    graphic->crossFadeColor({tint.r * m, tint.g * m, tint.b * m, tint.a * m},
                            instant ? 0 : colors_.fadeDuration, true);
}

// Only stores the values; the tint follows at the next evaluation, such as the one in OnEnable().
// A missing graphic leaves the current reference in place.
void Selectable::readFields(const ComponentFields& fields) {
    fields.read("interactable", interactable_);
    if (auto graphic = fields.component<Graphic>("targetGraphic")) targetGraphic_ = graphic;
}

void Selectable::remapReferences(const CopyMap& copies) {
    copies.remap(targetGraphic_);
}

}  // namespace engine
