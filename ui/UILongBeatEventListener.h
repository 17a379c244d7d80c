#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/ui/EventHandler.h"

// Beats a callback on the press, after firstBeatDuration and then every longBeatDuration while
// held (any pointer button, real time).
class UILongBeatEventListener : public engine::Component, public engine::EventHandler {
  public:
    static UILongBeatEventListener* Get(engine::GameObject* object);

    void OnPointerDown(engine::PointerEventData& data);
    void OnPointerUp(engine::PointerEventData& data);
    void Clear();

    bool handlesEvent(engine::EventType type) const override;
    void onEvent(engine::EventType type, engine::PointerEventData& data) override;

    bool isDown = false;
    double startDownTime = 0;
    float firstBeatDuration = 0.5f;
    float longBeatDuration = 0.1f;
    int beatCount = 0;
    std::function<void()> callBack;

  protected:
    void Update() override;
};
