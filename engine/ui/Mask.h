#pragma once

#include "engine/Component.h"

namespace engine {

// Clips the graphics below it (drawing and rays) to its rectangle.
class Mask : public Component {
  public:
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void setShowMaskGraphic(bool show) { showMaskGraphic_ = show; }

  private:
    bool showMaskGraphic_ = true;
};

}  // namespace engine
