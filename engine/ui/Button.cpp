/*
 * Turns clicks and submits into one press path that invokes onClick_, and holds the pressed look
 * after a submit until Update sees its time run out.
 */
#include "engine/ui/Button.h"

#include "engine/time/Time.h"

namespace engine {

bool Button::handlesMore(EventType type) const {
    return type == EventType::PointerClick || type == EventType::Submit;
}

void Button::onMore(EventType type, PointerEventData& data) {
    if (type == EventType::PointerClick) onPointerClick(data);
    if (type == EventType::Submit) onSubmit(data);
}

void Button::press() {
    if (isInteractable()) onClick_.invoke();
}

void Button::onPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Left) press();
}

void Button::onSubmit(PointerEventData&) {
    press();
    // Checked again because an onClick listener may have switched the button off.
    if (!isInteractable()) return;
    doStateTransition(SelectionState::Pressed, true);
    submitLookUntil_ = Time::unscaledTime() + colors().fadeDuration;
}

void Button::Update() {
    // A negative time means no submit look is pending.
    if (submitLookUntil_ < 0 || Time::unscaledTime() < submitLookUntil_) return;
    submitLookUntil_ = -1;
    evaluateAndTransition();
}

}  // namespace engine
