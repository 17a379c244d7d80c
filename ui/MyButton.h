/*
 * Holds the listeners, the press and hover flags and the two timers behind a button built on
 * Selectable. Outside code subscribes through the event accessors or calls the public methods
 * directly, while the protected overrides feed in pointer events and frame updates.
 */
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

// A button with click, long-click, down, up, enter and exit events; only the primary pointer
// button counts. Held longer than onLongWaitTime it long-clicks, again every period when
// onLongContinue is set.
class MyButton : public engine::Selectable {
  public:
    using ButtonClickedEvent = engine::UIEvent<>;

    // A hold has to exceed this wait, not just reach it.
    float onLongWaitTime = 1.5f;
    bool onLongContinue = false;

    ButtonClickedEvent& onClick() { return m_OnClick; }
    ButtonClickedEvent& onLongClick() { return m_OnLongClick; }
    ButtonClickedEvent& onDown() { return m_OnDown; }
    ButtonClickedEvent& onUp() { return m_OnUp; }
    ButtonClickedEvent& onEnter() { return m_OnEnter; }
    ButtonClickedEvent& onExit() { return m_OnExit; }
    bool isDown() const { return isPointerDown; }
    bool isEnter() const { return isPointerInside; }

    void Press();
    void Down();
    void Up();
    void Enter();
    void Exit();
    void LongClick();
    static int getRBFlag() { return 70700; }

  protected:
    void onPointerDown(engine::PointerEventData& data) override;
    void onPointerUp(engine::PointerEventData& data) override;
    void onPointerEnter(engine::PointerEventData& data) override;
    void onPointerExit(engine::PointerEventData& data) override;
    // Accepts the same two event types that onMore acts on, so the two methods must change
    // together.
    bool handlesMore(engine::EventType type) const override;
    void onMore(engine::EventType type, engine::PointerEventData& data) override;
    void OnDisable() override;
    void Update() override;

  private:
    bool active() const { return isActiveAndEnabled(); }
    void submit();
    void watchLongPress();

    ButtonClickedEvent m_OnClick, m_OnLongClick, m_OnDown, m_OnUp, m_OnEnter, m_OnExit;
    bool isPointerDown = false;
    bool isPointerInside = false;
    // Kept apart from isPointerDown because a single long click ends the watch while the pointer
    // is still held.
    bool watching = false;
    double downTime = 0;
    // Negative while no submit look is waiting to be undone.
    double submitLookUntil = -1;
};
