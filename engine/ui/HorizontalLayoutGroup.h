#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

// Children side by side from the left, spacing between them. With childControlWidth they take
// their preferred widths, spread over the free width when childForceExpandWidth; otherwise
// they keep their widths and childForceExpandWidth spreads their places. Heights likewise.
class HorizontalLayoutGroup : public LayoutGroup {
  public:
    void readFields(const ComponentFields& fields) override;
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void setLayout() override;
};

}  // namespace engine
