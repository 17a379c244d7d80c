/*
 * Computes a scale factor from the screen size and hands it to the canvas on the same object in
 * each Update, so a resized screen is followed.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

float CanvasScaler::computeScaleFactor() const {
    if (mode_ == ScaleMode::ConstantPixelSize) return constantFactor_;
    // Guards the division and the logarithm against a reference size without area.
    if (reference_.x <= 0 || reference_.y <= 0) return 1;
    float w = std::log2(static_cast<float>(Application::screenWidth()) / reference_.x);
    float h = std::log2(static_cast<float>(Application::screenHeight()) / reference_.y);
    float match = std::clamp(match_, 0.0f, 1.0f);
    // At 1600x600 against 800x600, w is 1 and h is 0; a match of 0.5 gives 2^0.5, about 1.41,
    // where a plain average would give 1.5.
    return std::exp2(w + (h - w) * match);
}

void CanvasScaler::apply() {
    if (auto* canvas = getComponent<Canvas>()) canvas->setScaleFactor(computeScaleFactor());
}

void CanvasScaler::readFields(const ComponentFields& fields) {
    readEnumField(fields, "uiScaleMode", mode_, 2);
    fields.read("referenceResolution", reference_);
    fields.read("matchWidthOrHeight", match_);
    fields.read("scaleFactor", constantFactor_);
}

}  // namespace engine
