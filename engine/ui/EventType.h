#pragma once

namespace engine {

// The events the event system sends to objects under the pointer and to the selection.
enum class EventType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Scroll,
    Select,
    Deselect,
    UpdateSelected,
    Submit,
    Cancel
};

}  // namespace engine
