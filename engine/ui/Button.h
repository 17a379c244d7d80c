#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// Raises onClick on a left click or a submit while interactable. A submit shows the pressed
// look for the fade duration (unscaled time).
class Button : public Selectable {
  public:
    UIEvent<>& onClick() { return onClick_; }

  protected:
    bool handlesMore(EventType type) const override;
    void onMore(EventType type, PointerEventData& data) override;
    virtual void onPointerClick(PointerEventData& data);
    virtual void onSubmit(PointerEventData& data);
    void Update() override;

  private:
    void press();

    UIEvent<> onClick_;
    double submitLookUntil_ = -1;
};

}  // namespace engine
