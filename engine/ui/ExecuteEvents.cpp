/*
 * Delivers events to components found by a dynamic cast to EventHandler. Lookup up the parent
 * chain and delivery on one object both go through handlerOf, so they apply the same test: the
 * component is active and accepts the type. executeHierarchy joins the two, finding a target first
 * and then sending to it alone.
 */
#include "engine/ui/ExecuteEvents.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

EventHandler* handlerOf(Component& component, EventType type) {
    if (!component.isActiveAndEnabled()) return nullptr;
    auto* handler = dynamic_cast<EventHandler*>(&component);
    return handler && handler->handlesEvent(type) ? handler : nullptr;
}

}  // namespace

bool ExecuteEvents::canHandle(const GameObject& object, EventType type) {
    for (const auto& component : object.components()) {
        if (handlerOf(*component, type)) return true;
    }
    return false;
}

bool ExecuteEvents::execute(GameObject* object, PointerEventData& data, EventType type) {
    if (!object) return false;
    // A handler may add or remove components: hold the list as it was.
    std::vector<std::shared_ptr<Component>> components = object->components();
    bool handled = false;
    for (const auto& component : components) {
        if (component->isDestroying()) continue;
        // Tested inside the loop because an earlier handler may have disabled this component. The
        // shared pointers in the copied list keep removed components alive until the loop ends.
        if (EventHandler* handler = handlerOf(*component, type)) {
            // A failing handler must not leave the event system half-way through a press or drag.
            Log::contained([&] { handler->onEvent(type, data); },
                           [&] { return "event handler on " + object->name(); });
            // Means that a handler was called, not that it succeeded or used the event.
            handled = true;
        }
    }
    return handled;
}

GameObject* ExecuteEvents::getEventHandler(GameObject* object, EventType type) {
    for (GameObject* at = object; at;) {
        if (canHandle(*at, type)) return at;
        Transform* parent = at->transform()->parent();
        at = parent ? parent->gameObject() : nullptr;
    }
    return nullptr;
}

GameObject* ExecuteEvents::executeHierarchy(GameObject* object, PointerEventData& data,
                                            EventType type) {
    GameObject* target = getEventHandler(object, type);
    if (target) execute(target, data, type);
    return target;
}

}  // namespace engine
