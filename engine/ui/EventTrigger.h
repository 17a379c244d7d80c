#pragma once

#include <memory>
#include <vector>

#include "engine/ui/EventHandler.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// Relays the events its object takes to the listeners of the entries of that event type.
// Listeners get a copy of the event data; a listener that uses it up uses up the event.
class EventTrigger : public UIBehaviour, public EventHandler {
  public:
    using TriggerEvent = UIEvent<const std::shared_ptr<BaseEventData>&>;
    struct Entry {
        EventType eventID = EventType::PointerClick;
        std::shared_ptr<TriggerEvent> callback = std::make_shared<TriggerEvent>();
    };

    std::vector<std::shared_ptr<Entry>> triggers;

    // Runs the listeners of every entry of that type, as the event system would.
    void dispatch(EventType type, PointerEventData& data);

    bool handlesEvent(EventType type) const override;
    void onEvent(EventType type, PointerEventData& data) override { dispatch(type, data); }
};

}  // namespace engine
