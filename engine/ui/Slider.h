/*
 * Declares a slider whose value is written only by set(), whether it comes from code, loaded
 * fields or the pointer. Selectable supplies the pressed and selected states, and the overridden
 * handlers add the pointer tracking.
 */
#pragma once

#include "engine/scene/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// A value between a minimum and a maximum, set by pressing or dragging along the slider from
// left to right; the fill and the handle follow it.
class Slider : public Selectable {
  public:
    void readFields(const ComponentFields& fields) override;
    void remapReferences(const CopyMap& copies) override;
    float minValue() const { return min_; }
    void setMinValue(float value);
    float maxValue() const { return max_; }
    void setMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool whole);
    float value() const { return value_; }
    void setValue(float value) { set(value, true); }
    // For setting the value from code without triggering listeners; limits, rounding and visuals
    // still apply.
    void setValueWithoutNotify(float value) { set(value, false); }
    float normalizedValue() const;
    void setNormalizedValue(float normalized);
    UIEvent<float>& onValueChanged() { return onValueChanged_; }

    void setFillRect(RectTransform* fill);
    void setHandleRect(RectTransform* handle);

  protected:
    bool handlesMore(EventType type) const override;
    void onMore(EventType type, PointerEventData& data) override;
    void onPointerDown(PointerEventData& data) override;

  private:
    // Limits and rounds the value, and does nothing more when the result equals the current one.
    void set(float value, bool notify);
    void updateVisuals();
    void followPointer(const PointerEventData& data);

    // May be greater than max_, in which case the value falls from left to right.
    float min_ = 0;
    float max_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    // Optional, like the handle; its parent serves as the track for pointer positions.
    Ref<RectTransform> fill_;
    Ref<RectTransform> handle_;
    UIEvent<float> onValueChanged_;
};

}  // namespace engine
