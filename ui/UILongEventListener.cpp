#include "ui/UILongEventListener.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace {

const engine::ComponentRegistration<UILongEventListener> registration(
    engine::ComponentModule::MainGame, "UILongEventListener");

}  // namespace

using engine::EventType;

UILongEventListener* UILongEventListener::Get(engine::GameObject* object) {
    if (auto* own = object->getComponent<UILongEventListener>()) return own;
    return object->addComponent<UILongEventListener>();
}

bool UILongEventListener::handlesEvent(EventType type) const {
    return type == EventType::PointerDown || type == EventType::PointerUp;
}

void UILongEventListener::onEvent(EventType type, engine::PointerEventData& data) {
    if (type == EventType::PointerDown) OnPointerDown(data);
    if (type == EventType::PointerUp) OnPointerUp(data);
}

void UILongEventListener::OnPointerDown(engine::PointerEventData&) {
    isDown = true;
    startDownTime = engine::Time::realtimeSinceStartup();
}

void UILongEventListener::OnPointerUp(engine::PointerEventData&) {
    if (!isLongClick && onClick) onClick({});
    Clear();
}

void UILongEventListener::Clear() {
    isDown = false;
    isLongClick = false;
    startDownTime = 0;
}

void UILongEventListener::Update() {
    if (!isDown || !onLongClick || isLongClick) return;
    if (engine::Time::realtimeSinceStartup() - startDownTime < longTime) return;
    isLongClick = true;
    onLongClick({});
}
