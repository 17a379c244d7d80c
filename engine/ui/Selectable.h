#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Ref.h"
#include "engine/ui/EventHandler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

namespace engine {

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class Transition { None, ColorTint };

// A control the pointer and the selection act on: tracks pointer inside and down, tints its
// target graphic by state. Subclasses override the handlers and call these for the bookkeeping.
class Selectable : public UIBehaviour, public EventHandler {
  public:
    void readFields(const ComponentFields& fields) override;
    void remapReferences(const CopyMap& copies) override;
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);
    // Interactable, running and not under a group that switches input off.
    bool isInteractable() const;
    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void setTargetGraphic(Graphic* graphic) { targetGraphic_ = graphic; }
    const ColorBlock& colors() const { return colors_; }
    void setColors(const ColorBlock& colors);
    Transition transition() const { return transition_; }
    void setTransition(Transition transition) { transition_ = transition; }

    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return hasSelection_; }
    SelectionState currentSelectionState() const;
    // A canvas group above changed whether it takes input: the tint follows at once.
    void onCanvasGroupChanged() { evaluateAndTransition(true); }

    bool handlesEvent(EventType type) const override;
    void onEvent(EventType type, PointerEventData& data) override;

  protected:
    virtual void onPointerDown(PointerEventData& data);
    virtual void onPointerUp(PointerEventData& data);
    virtual void onPointerEnter(PointerEventData& data);
    virtual void onPointerExit(PointerEventData& data);
    virtual void onSelect(PointerEventData& data);
    virtual void onDeselect(PointerEventData& data);
    // Other events a subclass takes (click, drag, submit ...).
    virtual bool handlesMore(EventType) const { return false; }
    virtual void onMore(EventType, PointerEventData&) {}

    void OnEnable() override;
    void OnDisable() override;
    // Tints the target graphic for a state, at once or over the fade duration.
    void doStateTransition(SelectionState state, bool instant);
    void evaluateAndTransition(bool instant = false);

  private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    ColorBlock colors_;
    Transition transition_ = Transition::ColorTint;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
};

}  // namespace engine
