#pragma once

#include "engine/ui/AbstractEventData.h"

namespace engine {

class GameObject;

// An event of the event system; the selection it reads and changes is the current event
// system's.
class BaseEventData : public AbstractEventData {
  public:
    // Null without an event system.
    static GameObject* selectedObject();
    static void setSelectedObject(GameObject* object);
};

}  // namespace engine
