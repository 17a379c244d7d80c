#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

// Children in a row (or a column), spacing between them. Along the row, with childControlWidth
// they take their preferred widths, spread over the free width when childForceExpandWidth;
// otherwise they keep their widths and childForceExpandWidth spreads their places. Across it,
// a controlled child takes its preferred size, or the whole inner size when also forced to
// expand. Heights (or, for a column, widths) likewise.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    void readFields(const ComponentFields& fields) override;
    float spacing = 0;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void setLayout() override;
    Vector2 preferredBlockSize() const override;

  protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

  private:
    // A child's size before the free space is shared out.
    Vector2 childSize(RectTransform& child) const;

    bool vertical_;
};

}  // namespace engine
