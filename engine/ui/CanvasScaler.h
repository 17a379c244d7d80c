#pragma once

#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Sets its canvas's scale factor from the screen size: a constant factor, or the reference
// resolution matched by width (0), height (1) or between on a logarithmic scale.
class CanvasScaler : public Component {
  public:
    void readFields(const ComponentFields& fields) override;
    ScaleMode uiScaleMode() const { return mode_; }
    void setUiScaleMode(ScaleMode mode) { mode_ = mode; }
    Vector2 referenceResolution() const { return reference_; }
    void setReferenceResolution(Vector2 size) { reference_ = size; }
    float matchWidthOrHeight() const { return match_; }
    void setMatchWidthOrHeight(float match) { match_ = match; }
    float scaleFactor() const { return constantFactor_; }
    void setScaleFactor(float factor) { constantFactor_ = factor; }

    // The factor for the current screen; applied to the canvas on this object.
    float computeScaleFactor() const;
    void apply();

  protected:
    void Update() override { apply(); }

  private:
    ScaleMode mode_ = ScaleMode::ConstantPixelSize;
    Vector2 reference_{800, 600};
    float match_ = 0;
    float constantFactor_ = 1;
};

}  // namespace engine
