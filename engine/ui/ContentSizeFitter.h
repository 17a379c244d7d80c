#pragma once

#include "engine/ui/UIBehaviour.h"

namespace engine {

// Sizes its own rectangle to what its content asks for, along each axis set to fit: the
// minimum or the preferred size of the text, layout group or layout element on its object.
// Runs once per frame after Update, or when asked.
class ContentSizeFitter : public UIBehaviour {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    void readFields(const ComponentFields& fields) override;

    FitMode horizontalFit() const { return horizontalFit_; }
    void setHorizontalFit(FitMode mode) { horizontalFit_ = mode; }
    FitMode verticalFit() const { return verticalFit_; }
    void setVerticalFit(FitMode mode) { verticalFit_ = mode; }

    void SetLayoutHorizontal();
    void SetLayoutVertical();

  protected:
    void LateUpdate() override;

  private:
    void fit(int axis, FitMode mode);

    FitMode horizontalFit_ = FitMode::Unconstrained;
    FitMode verticalFit_ = FitMode::Unconstrained;
};

}  // namespace engine
