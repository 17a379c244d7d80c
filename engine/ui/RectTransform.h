#pragma once

#include <array>

#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera;

// The rectangle of a UI object within its parent's rectangle: anchors as fractions of the
// parent, a pivot as a fraction of itself, and the offsets of its corners. It places the object
// by writing the transform's local position (the pivot, relative to the parent's pivot).
class RectTransform : public Component {
  public:
    RectTransform() { runsInLoop_ = false; }

    // The object's rectangle transform, added when it has none.
    static RectTransform* of(GameObject* object);
    void readFields(const ComponentFields& fields) override;

    Vector2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vector2 anchor);
    Vector2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vector2 anchor);
    Vector2 pivot() const { return pivot_; }
    void setPivot(Vector2 pivot);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vector2 size);
    // The pivot's distance from the anchors' reference point.
    Vector2 anchoredPosition() const;
    void setAnchoredPosition(Vector2 position);
    Vector3 anchoredPosition3D() const;
    void setAnchoredPosition3D(Vector3 position);
    // Lower-left and upper-right corners relative to the lower-left and upper-right anchors.
    Vector2 offsetMin() const;
    void setOffsetMin(Vector2 offset);
    Vector2 offsetMax() const;
    void setOffsetMax(Vector2 offset);
    void setSizeWithCurrentAnchors(bool horizontal, float size);

    // In local space, relative to the pivot.
    Rect rect() const;
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> worldCorners() const;

    // The parent's rectangle transform, null for a UI root.
    RectTransform* parentRect() const;
    // Places the object again from its parent's current rectangle, and its children after it.
    void refresh();

    // A screen point on the plane of `rect` in its local space; false when the ray from
    // `camera` (null: overlay, screen equals world) runs parallel to that plane.
    static bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                   const Camera* camera, Vector2& local);
    static bool screenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                   const Camera* camera, Vector3& world);
    static bool rectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen,
                                             const Camera* camera);

  protected:
    // A kept world position becomes the anchored position under the new parent, otherwise the
    // anchored position is kept; the rectangle and its children then follow the new parent's.
    void OnTransformParentChanged(bool worldPositionStays) override;

  private:
    Vector2 parentSize() const;
    // The anchors' reference point for the pivot, in the parent's space.
    Vector2 anchorReference() const;
    Vector2 size() const;
    // Takes up a move of the transform made behind this component's back.
    void sync();
    void place();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    Vector2 anchored_;
    // Where place() last put the pivot, and the anchors' reference point it used then.
    Vector2 placedAt_;
    Vector2 lastReference_;
};

}  // namespace engine
