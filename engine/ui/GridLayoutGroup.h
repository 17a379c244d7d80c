#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Children in cells of one size, row by row from the top left; the block of cells is aligned
// by childAlignment inside the padded rectangle.
class GridLayoutGroup : public LayoutGroup {
  public:
    void readFields(const ComponentFields& fields) override;
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    // Columns used for `count` children.
    int columnsFor(int count) const;
    void setLayout() override;
};

}  // namespace engine
