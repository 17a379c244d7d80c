/*
 * Lays children out in a row or a column with one piece of code, by naming the axes main and cross
 * and reaching x or y through along. setLayout measures all children, shares out the spare room
 * and places them; preferredBlockSize adds up the same measurements without placing. Both get
 * sizes from childSize, so the reported and the placed sizes start from the same numbers.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/scene/ComponentFields.h"

namespace engine {

namespace {

// Returns a reference so that callers can assign to the chosen axis.
float& along(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

float along(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

}  // namespace

Vector2 HorizontalOrVerticalLayoutGroup::childSize(RectTransform& child) const {
    Rect own = child.rect();
    Vector2 size{own.width, own.height};
    // With neither axis controlled the preferred size is not needed, so it is not computed.
    if (!childControlWidth && !childControlHeight) return size;
    Vector2 preferred = preferredSize(child);
    if (childControlWidth) size.x = preferred.x;
    if (childControlHeight) size.y = preferred.y;
    return size;
}

void HorizontalOrVerticalLayoutGroup::setLayout() {
    std::vector<RectTransform*> children = rectChildren();
    if (children.empty()) return;
    int main = vertical_ ? 1 : 0, cross = 1 - main;
    bool control[2] = {childControlWidth, childControlHeight};
    bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    // Alignment column (0..2) across x, row across y.
    float align[2] = {static_cast<float>(static_cast<int>(childAlignment) % 3),
                      static_cast<float>(static_cast<int>(childAlignment) / 3)};
    Rect r = RectTransform::of(gameObject())->rect();
    Vector2 inner{r.width - padding.left - padding.right, r.height - padding.top - padding.bottom};
    Vector2 paddingStart{padding.left, padding.top};
    std::vector<Vector2> sizes;
    float total = spacing * static_cast<float>(children.size() - 1);
    for (RectTransform* child : children) {
        Vector2 size = childSize(*child);
        // Filling the cross axis takes both flags; expand without control leaves the child's cross
        // size as it is.
        if (control[cross] && expand[cross]) along(size, cross) = along(inner, cross);
        sizes.push_back(size);
        total += along(size, main);
    }
    // Children that do not fit give a spare of 0 rather than a negative share, so they keep their
    // sizes and run past the inner area.
    float spare = std::max(0.0f, along(inner, main) - total);
    // In a column with inner height 200, heights 40 and 60 and spacing 10, total is 110 and the
    // spare 90 gives 45 each: slots of 85 and 105, which with the gap fill 200.
    float share = expand[main] ? spare / static_cast<float>(children.size()) : 0;
    Vector2 block;
    // Expanded slots take up the whole inner length, so alignment then acts inside each slot
    // instead of moving the block.
    along(block, main) = expand[main] ? along(inner, main) : total;
    float at = along(blockStart(block), main);
    for (std::size_t i = 0; i < children.size(); ++i) {
        Vector2 size = sizes[i];
        float slot = along(size, main) + share;
        float offset = 0;
        if (control[main]) {
            along(size, main) = slot;
        } else {
            offset = (slot - along(size, main)) * align[main] / 2;
        }
        Vector2 corner;
        along(corner, main) = at + offset;
        // Worked out per child, since cross sizes may differ. Alignment 0, 1 or 2 puts none, half
        // or all of the free space before the child.
        along(corner, cross) = along(paddingStart, cross) +
                               (along(inner, cross) - along(size, cross)) * align[cross] / 2;
        place(*children[i], corner.x, corner.y, size);
        at += slot + spacing;
    }
}

// Main sizes add up and the largest cross size wins. Force-expand is left out because it depends
// on the current rectangle, not on the content.
Vector2 HorizontalOrVerticalLayoutGroup::preferredBlockSize() const {
    int main = vertical_ ? 1 : 0, cross = 1 - main;
    std::vector<RectTransform*> children = rectChildren();
    Vector2 size;
    for (RectTransform* child : children) {
        Vector2 own = childSize(*child);
        along(size, main) += along(own, main);
        along(size, cross) = std::max(along(size, cross), along(own, cross));
    }
    // The size is unsigned, so subtracting 1 from an empty list would wrap to a huge number; with
    // no children the result is the padding alone.
    if (!children.empty()) along(size, main) += spacing * static_cast<float>(children.size() - 1);
    return {size.x + padding.left + padding.right, size.y + padding.top + padding.bottom};
}

void HorizontalOrVerticalLayoutGroup::readFields(const ComponentFields& fields) {
    LayoutGroup::readFields(fields);
    fields.read("spacing", spacing);
    fields.read("childControlWidth", childControlWidth);
    fields.read("childControlHeight", childControlHeight);
    fields.read("childForceExpandWidth", childForceExpandWidth);
    fields.read("childForceExpandHeight", childForceExpandHeight);
}

}  // namespace engine
