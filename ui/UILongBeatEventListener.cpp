#include "ui/UILongBeatEventListener.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace {

const engine::ComponentRegistration<UILongBeatEventListener> registration(
    engine::ComponentModule::MainGame, "UILongBeatEventListener");

}  // namespace

using engine::EventType;

UILongBeatEventListener* UILongBeatEventListener::Get(engine::GameObject* object) {
    if (auto* own = object->getComponent<UILongBeatEventListener>()) return own;
    return object->addComponent<UILongBeatEventListener>();
}

bool UILongBeatEventListener::handlesEvent(EventType type) const {
    return type == EventType::PointerDown || type == EventType::PointerUp;
}

void UILongBeatEventListener::onEvent(EventType type, engine::PointerEventData& data) {
    if (type == EventType::PointerDown) OnPointerDown(data);
    if (type == EventType::PointerUp) OnPointerUp(data);
}

void UILongBeatEventListener::OnPointerDown(engine::PointerEventData&) {
    if (callBack) callBack();
    isDown = true;
    startDownTime = engine::Time::realtimeSinceStartup();
}

void UILongBeatEventListener::OnPointerUp(engine::PointerEventData&) {
    Clear();
}

void UILongBeatEventListener::Clear() {
    isDown = false;
    startDownTime = 0;
    beatCount = 0;
}

void UILongBeatEventListener::Update() {
    if (!isDown) return;
    double wait = beatCount == 0 ? firstBeatDuration : longBeatDuration;
    double now = engine::Time::realtimeSinceStartup();
    if (now - startDownTime < wait) return;
    ++beatCount;
    startDownTime = now;
    if (callBack) callBack();
}
