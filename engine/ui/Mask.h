#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/ComponentFields.h"

namespace engine {

// Clips the graphics below it (drawing and rays) to its rectangle.
class Mask : public Component {
  public:
    void readFields(const ComponentFields& fields) override {
        fields.read("showMaskGraphic", showMaskGraphic_);
    }
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void setShowMaskGraphic(bool show) { showMaskGraphic_ = show; }

  private:
    bool showMaskGraphic_ = true;
};

}  // namespace engine
