/*
 * Runs the callbacks of matching entries in list order on one shared copy of the event data.
 */
#include "engine/ui/EventTrigger.h"

#include <algorithm>

namespace engine {

void EventTrigger::dispatch(EventType type, PointerEventData& data) {
    auto shared = std::make_shared<PointerEventData>(data);
    // A listener may change the entries.
    auto entries = triggers;
    for (const auto& entry : entries) {
        if (entry && entry->eventID == type && entry->callback) entry->callback->invoke(shared);
    }
    // Or-ing keeps an event that arrived used marked so, even if a listener clears the flag on the
    // copy.
    data.used = data.used || shared->used;
}

bool EventTrigger::handlesEvent(EventType type) const {
    return std::any_of(triggers.begin(), triggers.end(),
                       [type](const auto& entry) { return entry && entry->eventID == type; });
}

}  // namespace engine
