#pragma once

#include "engine/Component.h"

namespace engine {

// Sizes a layout group uses for this child instead of its own; negative means unset.
class LayoutElement : public Component {
  public:
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;
};

}  // namespace engine
