#include "ui/UIEventListener.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/ScrollRect.h"

using engine::EventType;
using engine::GameObject;
using engine::PointerEventData;

namespace {

const engine::ComponentRegistration<UIEventListener> registration(engine::ComponentModule::MainGame,
                                                                  "UIEventListener");

void call(const UIEventListener::VoidDelegate& callback, UIEventListener::Arguments arguments) {
    if (callback) callback(arguments);
}

}  // namespace

UIEventListener* UIEventListener::Get(GameObject* object) {
    if (auto* own = object->getComponent<UIEventListener>()) return own;
    return object->addComponent<UIEventListener>();
}

bool UIEventListener::handlesEvent(EventType type) const {
    switch (type) {
        case EventType::PointerClick:
        case EventType::PointerDown:
        case EventType::PointerUp:
        case EventType::PointerEnter:
        case EventType::PointerExit:
        case EventType::BeginDrag:
        case EventType::Drag:
        case EventType::EndDrag:
            return true;
        default:
            return false;
    }
}

void UIEventListener::onEvent(EventType type, PointerEventData& data) {
    GameObject* object = gameObject();
    switch (type) {
        case EventType::PointerClick:
            return call(onClick, {object, &data});
        case EventType::PointerDown:
            return call(onDown, {object, &data});
        case EventType::PointerUp:
            return call(onUp, {object, &data});
        case EventType::PointerEnter:
            return call(onEnter, {object});
        case EventType::PointerExit:
            return call(onExit, {object});
        case EventType::BeginDrag:
            return beginDrag(data);
        case EventType::Drag:
            return call(onDrag, {&data, object});
        case EventType::EndDrag:
            return call(onEndDrag, {&data, object});
        default:
            return;
    }
}

void UIEventListener::beginDrag(PointerEventData& data) {
    if (onBeginDrag) return onBeginDrag({&data, gameObject()});
    auto* scroll = gameObject()->getComponentInParent<engine::ScrollRect>();
    if (!scroll) return;
    data.pointerDrag = scroll->gameObject();
    engine::ExecuteEvents::execute(scroll->gameObject(), data, EventType::InitializePotentialDrag);
    engine::ExecuteEvents::execute(scroll->gameObject(), data, EventType::BeginDrag);
}

void UIEventListener::OnSelect(PointerEventData&) {
    call(onSelect, {gameObject()});
}

void UIEventListener::OnUpdateSelected(PointerEventData&) {
    call(onUpdateSelect, {gameObject()});
}
