/*
 * Picks a column count, derives the rows from it, aligns the whole block once and then places each
 * child by its index. Child sizes are not consulted, since every cell gets cellSize.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

#include <algorithm>
#include <cmath>

namespace engine {

int GridLayoutGroup::columnsFor(int count) const {
    // Keeps the result usable as a divisor and keeps the clamp below from getting an upper bound
    // under 1.
    if (count <= 0) return 1;
    switch (constraint) {
        case GridConstraint::FixedColumnCount:
            return std::max(1, constraintCount);
        case GridConstraint::FixedRowCount: {
            int rows = std::max(1, constraintCount);
            // Rounds up so that no child is left over: 7 children in 3 rows need 3 columns.
            return (count + rows - 1) / rows;
        }
        case GridConstraint::Flexible:
            break;
    }
    Rect r = RectTransform::of(gameObject())->rect();
    float inner = r.width - padding.left - padding.right;
    // A row has one gap fewer than cells, so one spacing is added before dividing: width 320,
    // cells of 100 and spacing 10 give 330 / 110 = 3. The small extra stops rounding error from
    // turning an exact fit into 2.
    int fit = static_cast<int>(std::floor((inner + spacing.x + 1e-3f) / (cellSize.x + spacing.x)));
    return std::clamp(fit, 1, count);
}

void GridLayoutGroup::setLayout() {
    std::vector<RectTransform*> children = rectChildren();
    auto count = static_cast<int>(children.size());
    if (count == 0) return;
    int columns = columnsFor(count);
    int rows = (count + columns - 1) / columns;
    Vector2 block{cellSize.x * columns + spacing.x * (columns - 1),
                  cellSize.y * rows + spacing.y * (rows - 1)};
    Vector2 start = blockStart(block);
    for (int i = 0; i < count; ++i) {
        int column = i % columns, row = i / columns;
        place(*children[i], start.x + column * (cellSize.x + spacing.x),
              start.y + row * (cellSize.y + spacing.y), cellSize);
    }
}

void GridLayoutGroup::readFields(const ComponentFields& fields) {
    LayoutGroup::readFields(fields);
    fields.read("cellSize", cellSize);
    fields.read("spacing", spacing);
    readEnumField(fields, "constraint", constraint, 3);
    fields.read("constraintCount", constraintCount);
}

}  // namespace engine
