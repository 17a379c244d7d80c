/*
 * Passes selection reads and writes on to whichever event system is current at the call; without
 * one, a write is dropped.
 */
#include "engine/ui/BaseEventData.h"

#include "engine/ui/EventSystem.h"

namespace engine {

GameObject* BaseEventData::selectedObject() {
    EventSystem* system = EventSystem::current();
    return system ? system->currentSelectedGameObject() : nullptr;
}

void BaseEventData::setSelectedObject(GameObject* object) {
    if (EventSystem* system = EventSystem::current()) system->setSelectedGameObject(object);
}

}  // namespace engine
