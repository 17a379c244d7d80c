/*
 * Turns left-button pointer events and submits into listener calls, with Selectable's own handling
 * kept alongside. The pointer handlers maintain the pressed and inside flags, and the small
 * methods they call check the enabled state, and where needed those flags, before invoking
 * anything. Update drives the two timed parts: the long press started by Down and the pressed look
 * started by submit.
 */
#include "ui/MyButton.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/PointerEventData.h"

namespace {

const engine::ComponentRegistration<MyButton> registration(engine::ComponentModule::MainGame,
                                                           "MyButton");

}  // namespace

using engine::PointerButton;
using engine::PointerEventData;

void MyButton::Press() {
    if (active() && interactable()) m_OnClick.invoke();
}

void MyButton::Down() {
    if (!active() || !interactable()) return;
    m_OnDown.invoke();
    watching = true;
    downTime = engine::Time::time();
}

// Needs isPointerDown still set, so onPointerUp calls this before clearing the flag. A release
// after OnDisable has dropped the press therefore raises nothing.
void MyButton::Up() {
    if (active() && interactable() && isPointerDown) m_OnUp.invoke();
}

void MyButton::Enter() {
    if (active()) m_OnEnter.invoke();
}

void MyButton::Exit() {
    if (active() && isPointerInside) m_OnExit.invoke();
}

void MyButton::LongClick() {
    if (active() && isPointerDown) m_OnLongClick.invoke();
}

void MyButton::onPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    isPointerDown = true;
    Down();
    Selectable::onPointerDown(data);
}

void MyButton::onPointerUp(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    Up();
    isPointerDown = false;
    Selectable::onPointerUp(data);
}

void MyButton::onPointerEnter(PointerEventData& data) {
    Selectable::onPointerEnter(data);
    isPointerInside = true;
    Enter();
}

void MyButton::onPointerExit(PointerEventData& data) {
    Exit();
    isPointerInside = false;
    Selectable::onPointerExit(data);
}

bool MyButton::handlesMore(engine::EventType type) const {
    return type == engine::EventType::PointerClick || type == engine::EventType::Submit;
}

void MyButton::onMore(engine::EventType type, PointerEventData& data) {
    if (type == engine::EventType::Submit) return submit();
    if (type == engine::EventType::PointerClick && data.button == PointerButton::Left) Press();
}

void MyButton::submit() {
    Press();
    // Checked again because a click listener may just have disabled the button.
    if (!active() || !interactable()) return;
    doStateTransition(engine::SelectionState::Pressed, true);
    // With a fade of 0.1 and a submit at 5.0, Update restores the real state from 5.1 on.
    submitLookUntil = engine::Time::unscaledTime() + colors().fadeDuration;
}

// Drops press and hover without raising up or exit; a running long-press watch ends at its next
// check because isPointerDown is false.
void MyButton::OnDisable() {
    isPointerDown = false;
    isPointerInside = false;
    Selectable::OnDisable();
}

void MyButton::Update() {
    watchLongPress();
    if (submitLookUntil < 0 || engine::Time::unscaledTime() < submitLookUntil) return;
    submitLookUntil = -1;
    evaluateAndTransition();
}

void MyButton::watchLongPress() {
    if (!watching) return;
    if (!isPointerDown) {
        watching = false;
        return;
    }
    double now = engine::Time::time();
    // Pressed at 10.0 with a wait of 1.5, a frame at 11.5 does nothing and one at 11.6 fires; a
    // repeating button then fires again after 13.1.
    if (now - downTime <= onLongWaitTime) return;
    LongClick();
    if (onLongContinue) {
        downTime = now;
    } else {
        watching = false;
    }
}
