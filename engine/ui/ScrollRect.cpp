/*
 * Turns drags and wheel steps into changes of the content's anchored position. Both go through
 * clampOffset(), which drops the axes that are switched off and stops at the content's edges, and
 * then moveContentTo(), which applies the move and raises the change event. The normalized setters
 * go straight to moveContentTo(), so the axis switches do not hold them back. Bounds are measured
 * again for each calculation, in the viewport's local space.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/render/Camera.h"
#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/CopyMap.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

// The fallback goes through RectTransform::of(), which adds a rectangle to an object that has
// none, so callers use the result without a null check.
RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.get()) return v;
    return RectTransform::of(gameObject());
}

// Needs content to be set, which the callers check first. Two opposite corners give the full box
// while the content is not rotated against the viewport; the minimum and absolute difference keep
// the size positive when an axis is mirrored.
Rect ScrollRect::contentBounds() const {
    RectTransform* c = content();
    auto corners = c->worldCorners();
    const Transform* view = viewport()->transform();
    Vector3 a = view->inverseTransformPoint(corners[0]);
    Vector3 b = view->inverseTransformPoint(corners[2]);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Vector2 ScrollRect::normalizedPosition() const {
    if (!content()) return Vector2::zero();
    Rect view = viewport()->rect();
    Rect bounds = contentBounds();
    auto axis = [](float viewMin, float viewSize, float min, float size) {
        // Content that fits has no scroll range to divide by, so the result is just one end or the
        // other.
        if (size <= viewSize) return viewMin > min ? 1.0f : 0.0f;
        // With a view from 0 to 100 and content from -50 to 250, 50 of the 200 hidden units lie to
        // the left, giving 0.25.
        return (viewMin - min) / (size - viewSize);
    };
    return {axis(view.x, view.width, bounds.x, bounds.width),
            axis(view.y, view.height, bounds.y, bounds.height)};
}

void ScrollRect::setNormalizedPosition(Vector2 position) {
    RectTransform* c = content();
    if (!c) return;
    Rect view = viewport()->rect();
    Rect bounds = contentBounds();
    Vector2 move;
    if (bounds.width > view.width) {
        // The bracket holds where the content's left edge should be. For a view from 0 to 100,
        // content from -50 to 250 and position 0.5, that is -100, so move is 50 and subtracting it
        // below shifts the content left by 50.
        move.x = (bounds.x - (view.x - position.x * (bounds.width - view.width)));
    }
    if (bounds.height > view.height) {
        move.y = (bounds.y - (view.y - position.y * (bounds.height - view.height)));
    }
    moveContentTo(c->anchoredPosition() - move);
}

void ScrollRect::setHorizontalNormalizedPosition(float x) {
    // Writing the other axis back leaves it where it is, apart from rounding; an axis whose
    // content fits is not moved at all.
    setNormalizedPosition({x, normalizedPosition().y});
}

void ScrollRect::setVerticalNormalizedPosition(float y) {
    setNormalizedPosition({normalizedPosition().x, y});
}

bool ScrollRect::handlesEvent(EventType type) const {
    return type == EventType::InitializePotentialDrag || type == EventType::BeginDrag ||
           type == EventType::Drag || type == EventType::EndDrag || type == EventType::Scroll;
}

void ScrollRect::onEvent(EventType type, PointerEventData& data) {
    if (!content() || data.button != PointerButton::Left) return;
    switch (type) {
        case EventType::BeginDrag:
            return beginDrag(data);
        case EventType::Drag:
            return drag(data);
        case EventType::EndDrag:
            dragging_ = false;
            return;
        case EventType::Scroll: {
            // The wheel drives the vertical axis whenever that is on, and the horizontal one only
            // when it is off. The minus sign makes a positive step lower the content, which brings
            // its top into view.
            Vector2 delta =
                vertical_ ? Vector2{0, -data.scrollDelta} : Vector2{data.scrollDelta, 0};
            moveContentTo(content()->anchoredPosition() + clampOffset(delta * sensitivity_));
            return;
        }
        default:
            return;
    }
}

void ScrollRect::beginDrag(PointerEventData& data) {
    Vector2 moved = data.position - data.pressPosition;
    bool alongX = std::fabs(moved.x) > std::fabs(moved.y);
    if ((alongX && !horizontal_) || (!alongX && !vertical_)) {
        // The search starts at the parent so that it cannot find this view again. The outer view
        // runs the same test and may pass the drag further up; with none above, the drag starts
        // here and clampOffset() removes the disabled axis.
        Transform* parent = transform()->parent();
        auto* outer = parent ? parent->gameObject()->getComponentInParent<ScrollRect>() : nullptr;
        if (outer) {
            data.pointerDrag = outer->gameObject();
            outer->onEvent(EventType::BeginDrag, data);
            return;
        }
    }
    Vector2 local;
    // Anchoring at the press position, not the current one, lets the drag() call below catch up
    // with the distance the pointer has already covered.
    if (!RectTransform::screenPointToLocalPointInRectangle(*viewport(), data.pressPosition,
                                                           data.pressEventCamera.get(), local)) {
        return;
    }
    dragging_ = true;
    pointerStart_ = local;
    contentStart_ = content()->anchoredPosition();
    drag(data);
}

void ScrollRect::drag(const PointerEventData& data) {
    if (!dragging_) return;
    Vector2 local;
    if (!RectTransform::screenPointToLocalPointInRectangle(*viewport(), data.position,
                                                           data.pressEventCamera.get(), local)) {
        return;
    }
    // Measured from the start of the drag, not added up step by step: a pointer that runs 50 past
    // the limit must come back those 50 before the content moves again.
    Vector2 target = contentStart_ + (local - pointerStart_);
    Vector2 now = content()->anchoredPosition();
    moveContentTo(now + clampOffset(target - now));
}

Vector2 ScrollRect::clampOffset(Vector2 delta) const {
    if (!horizontal_) delta.x = 0;
    if (!vertical_) delta.y = 0;
    if (movement_ == MovementType::Unrestricted) return delta;
    Rect view = viewport()->rect();
    Rect bounds = contentBounds();
    auto axis = [](float d, float viewMin, float viewSize, float min, float size) {
        // The content may move until its edge meets the viewport's edge, never past; content
        // smaller than the view stays.
        if (size <= viewSize) return 0.0f;
        // For a view from 0 to 100 and content from -50 to 250, low is -150 and high is 50, so a
        // move of 80 is cut to 50. Content already past an edge is pulled back even by a zero
        // move.
        float low = viewMin + viewSize - (min + size);
        float high = viewMin - min;
        return std::clamp(d, std::min(low, high), std::max(low, high));
    };
    return {axis(delta.x, view.x, view.width, bounds.x, bounds.width),
            axis(delta.y, view.y, view.height, bounds.y, bounds.height)};
}

void ScrollRect::moveContentTo(Vector2 anchored) {
    RectTransform* c = content();
    // Listeners hear only of real changes, for example not of a drag that pushes against an edge.
    if (c->anchoredPosition() == anchored) return;
    c->setAnchoredPosition(anchored);
    onValueChanged_.invoke(normalizedPosition());
}

void ScrollRect::readFields(const ComponentFields& fields) {
    if (auto content = fields.component<RectTransform>("content")) content_ = content;
    if (auto viewport = fields.component<RectTransform>("viewport")) viewport_ = viewport;
    fields.read("horizontal", horizontal_);
    fields.read("vertical", vertical_);
    readEnumField(fields, "movementType", movement_, 2);
    fields.read("scrollSensitivity", sensitivity_);
}

void ScrollRect::remapReferences(const CopyMap& copies) {
    copies.remap(content_);
    copies.remap(viewport_);
}

}  // namespace engine
