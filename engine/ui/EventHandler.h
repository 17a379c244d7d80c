#pragma once

#include "engine/ui/EventType.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

// Implemented by components that take events from the event system. Selection and submit
// events carry the pointer data of the last press.
class EventHandler {
  public:
    virtual ~EventHandler() = default;
    virtual bool handlesEvent(EventType type) const = 0;
    virtual void onEvent(EventType type, PointerEventData& data) = 0;
};

}  // namespace engine
