/*
 * Converts between a value in a range, a fraction from 0 to 1 and the anchors of the fill and
 * handle. Pointer input becomes a fraction of the track in followPointer(), then a value in set(),
 * which limits it, updates the anchors and notifies listeners. Changes to the range or to rounding
 * pass the current value through set() again.
 */
#include "engine/ui/Slider.h"

#include "engine/render/Camera.h"
#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/CopyMap.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::setMinValue(float value) {
    min_ = value;
    set(value_, true);
    // set() returns early when the value still fits, yet its fraction may have changed: 5 is half
    // of 0 to 10 but a quarter of 0 to 20.
    updateVisuals();
}

void Slider::setMaxValue(float value) {
    max_ = value;
    set(value_, true);
    updateVisuals();
}

void Slider::setWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    set(value_, true);
    updateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works: with min 10 and max 0, the value
    // 8 gives 0.2.
    if (max_ == min_) return 0;
    return (value_ - min_) / (max_ - min_);
}

void Slider::setNormalizedValue(float normalized) {
    setValue(min_ + (max_ - min_) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::setFillRect(RectTransform* fill) {
    fill_ = fill;
    updateVisuals();
}

void Slider::setHandleRect(RectTransform* handle) {
    handle_ = handle;
    updateVisuals();
}

void Slider::set(float value, bool notify) {
    // std::clamp needs ordered limits, and min may be the larger one.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    float clamped = std::clamp(value, lo, hi);
    if (wholeNumbers_) clamped = std::round(clamped);
    if (clamped == value_) return;
    value_ = clamped;
    // The value and visuals are updated before the event, so listeners see the new state.
    updateVisuals();
    if (notify) onValueChanged_.invoke(value_);
}

void Slider::updateVisuals() {
    float n = normalizedValue();
    if (RectTransform* fill = fill_.get()) {
        // The fill stretches from the left edge to the fraction, while the handle has both anchors
        // on it; the vertical anchors are kept.
        fill->setAnchorMin({0, fill->anchorMin().y});
        fill->setAnchorMax({n, fill->anchorMax().y});
    }
    if (RectTransform* handle = handle_.get()) {
        handle->setAnchorMin({n, handle->anchorMin().y});
        handle->setAnchorMax({n, handle->anchorMax().y});
    }
}

bool Slider::handlesMore(EventType type) const {
    return type == EventType::Drag || type == EventType::InitializePotentialDrag;
}

void Slider::onMore(EventType type, PointerEventData& data) {
    if (type == EventType::InitializePotentialDrag) {
        // Lets the smallest movement drag the handle.
        data.useDragThreshold = false;
        return;
    }
    if (isInteractable() && data.button == PointerButton::Left) followPointer(data);
}

void Slider::onPointerDown(PointerEventData& data) {
    // The base call comes first, so the control is selected and marked as pressed before listeners
    // hear of a new value.
    Selectable::onPointerDown(data);
    if (isInteractable() && data.button == PointerButton::Left) followPointer(data);
}

void Slider::followPointer(const PointerEventData& data) {
    // Along the fill's parent (the track) when there is one, else the slider itself.
    RectTransform* track = fill_ ? fill_->parentRect() : nullptr;
    if (!track) track = RectTransform::of(gameObject());
    Vector2 local;
    if (!RectTransform::screenPointToLocalPointInRectangle(*track, data.position,
                                                           data.pressEventCamera.get(), local)) {
        return;
    }
    Rect r = track->rect();
    if (r.width <= 0) return;
    // The rectangle's x is relative to the pivot: on a track 200 wide with a centred pivot it is
    // -100, so a local x of 50 gives 0.75. Points beyond the ends are clamped by
    // setNormalizedValue().
    setNormalizedValue((local.x - r.x) / r.width);
}

void Slider::readFields(const ComponentFields& fields) {
    Selectable::readFields(fields);
    fields.read("minValue", min_);
    fields.read("maxValue", max_);
    fields.read("wholeNumbers", wholeNumbers_);
    if (auto fill = fields.component<RectTransform>("fillRect")) fill_ = fill;
    if (auto handle = fields.component<RectTransform>("handleRect")) handle_ = handle;
    float value = value_;
    // Must come after the limits and rounding: a value of 50 would be cut to 1 by the default
    // maximum. Loading raises no change event.
    if (fields.read("value", value)) setValueWithoutNotify(value);
    updateVisuals();
}

void Slider::remapReferences(const CopyMap& copies) {
    Selectable::remapReferences(copies);
    copies.remap(fill_);
    copies.remap(handle_);
}

}  // namespace engine
