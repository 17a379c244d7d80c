#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/EventHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

namespace engine {

enum class MovementType { Unrestricted, Clamped };

// Moves its content inside its viewport by dragging or the wheel. A drag mostly along an axis
// this view does not scroll is handed to the nearest scroll view above it.
class ScrollRect : public UIBehaviour, public EventHandler {
  public:
    void readFields(const ComponentFields& fields) override;
    void remapReferences(const CopyMap& copies) override;
    RectTransform* content() const { return content_.get(); }
    void setContent(RectTransform* content) { content_ = content; }
    // The object's own rectangle unless set.
    RectTransform* viewport() const;
    void setViewport(RectTransform* viewport) { viewport_ = viewport; }
    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool on) { horizontal_ = on; }
    bool vertical() const { return vertical_; }
    void setVertical(bool on) { vertical_ = on; }
    MovementType movementType() const { return movement_; }
    void setMovementType(MovementType type) { movement_ = type; }
    float scrollSensitivity() const { return sensitivity_; }
    void setScrollSensitivity(float s) { sensitivity_ = s; }

    // 0 at the left and at the bottom, 1 at the right and at the top.
    Vector2 normalizedPosition() const;
    void setNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float x);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float y);
    UIEvent<Vector2>& onValueChanged() { return onValueChanged_; }
    bool isDragging() const { return dragging_; }

    bool handlesEvent(EventType type) const override;
    void onEvent(EventType type, PointerEventData& data) override;

  private:
    // The content's bounds in the viewport's local space.
    Rect contentBounds() const;
    void beginDrag(PointerEventData& data);
    void drag(const PointerEventData& data);
    void moveContentTo(Vector2 anchored);
    Vector2 clampOffset(Vector2 delta) const;

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movement_ = MovementType::Clamped;
    float sensitivity_ = 1;
    bool dragging_ = false;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    UIEvent<Vector2> onValueChanged_;
};

}  // namespace engine
