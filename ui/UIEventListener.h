#pragma once

#include <any>
#include <functional>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/EventHandler.h"

// Relays the pointer events of a UI object to callbacks that take one argument array. A drag
// nobody here wants goes to the nearest scroll view above, so items with click listeners still
// let their list scroll.
class UIEventListener : public engine::Component, public engine::EventHandler {
  public:
    // [the object, the pointer data] for clicks, downs and ups; [the object] for enter, exit and
    // selection; [the pointer data, the object] for drags. Objects travel as GameObject*, the
    // pointer data as PointerEventData*.
    using Arguments = std::vector<std::any>;
    using VoidDelegate = std::function<void(const Arguments&)>;

    static UIEventListener* Get(engine::GameObject* object);

    void OnSelect(engine::PointerEventData& data);
    void OnUpdateSelected(engine::PointerEventData& data);

    bool handlesEvent(engine::EventType type) const override;
    void onEvent(engine::EventType type, engine::PointerEventData& data) override;

    std::any parameter;
    VoidDelegate onClick, onDown, onEnter, onExit, onUp, onSelect, onUpdateSelect, onBeginDrag,
        onEndDrag, onDrag;

  private:
    void beginDrag(engine::PointerEventData& data);
};
