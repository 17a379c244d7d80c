#pragma once

#include "engine/scene/GameObject.h"
#include "engine/ui/EventHandler.h"

namespace engine {

// Sends events to the handlers on objects.
class ExecuteEvents {
  public:
    // Every running handler of `type` on the object; false when it has none.
    static bool execute(GameObject* object, PointerEventData& data, EventType type);
    // The object or its nearest ancestor with a running handler of `type`; null when none.
    static GameObject* getEventHandler(GameObject* object, EventType type);
    // Sends to getEventHandler's object and returns it.
    static GameObject* executeHierarchy(GameObject* object, PointerEventData& data, EventType type);
    static bool canHandle(const GameObject& object, EventType type);
};

}  // namespace engine
