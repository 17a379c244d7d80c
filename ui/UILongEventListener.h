#pragma once

#include "ui/UIEventListener.h"

// Tells a click from a long press (any pointer button, real time).
class UILongEventListener : public engine::Component, public engine::EventHandler {
  public:
    static UILongEventListener* Get(engine::GameObject* object);

    void OnPointerDown(engine::PointerEventData& data);
    void OnPointerUp(engine::PointerEventData& data);
    void Clear();

    bool handlesEvent(engine::EventType type) const override;
    void onEvent(engine::EventType type, engine::PointerEventData& data) override;

    bool isDown = false;
    bool isLongClick = false;
    double startDownTime = 0;
    float longTime = 1;
    UIEventListener::VoidDelegate onLongClick;
    UIEventListener::VoidDelegate onClick;

  protected:
    void Update() override;
};
