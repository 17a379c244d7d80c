/*
 * Measures the children first, then walks from left to right giving each a slot of its width plus
 * an equal share of the spare room. Two passes are needed because the share depends on the total
 * width of all children and gaps.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

namespace engine {

void HorizontalLayoutGroup::setLayout() {
    std::vector<RectTransform*> children = rectChildren();
    if (children.empty()) return;
    Rect r = RectTransform::of(gameObject())->rect();
    float innerW = r.width - padding.left - padding.right;
    float innerH = r.height - padding.top - padding.bottom;
    std::vector<Vector2> sizes;
    float total = spacing * static_cast<float>(children.size() - 1);
    for (RectTransform* child : children) {
        Vector2 size = childControlWidth || childControlHeight
                           ? preferredSize(*child)
                           : Vector2{child->rect().width, child->rect().height};
        // preferredSize fills both axes, so an axis that is not controlled gets the child's own
        // size back.
        if (!childControlWidth) size.x = child->rect().width;
        if (!childControlHeight) size.y = child->rect().height;
        if (childControlHeight && childForceExpandHeight) size.y = innerH;
        sizes.push_back(size);
        total += size.x;
    }
    float spare = std::max(0.0f, innerW - total);
    // With inner width 300, widths 50 and 100 and spacing 10, total is 160 and the spare 140 gives
    // 70 each: slots of 120 and 170, which with the gap fill 300.
    float share = childForceExpandWidth ? spare / static_cast<float>(children.size()) : 0;
    // Only x is used from the result, so the block height can be 0.
    Vector2 start = blockStart({childForceExpandWidth ? innerW : total, 0});
    float x = start.x;
    for (std::size_t i = 0; i < children.size(); ++i) {
        Vector2 size = sizes[i];
        float slot = size.x + share;
        float offset = 0;
        if (childControlWidth) {
            size.x = slot;
        } else {
            // The alignment column 0, 1 or 2 moves the child by none, half or all of the room left
            // in its slot: 35 for a width of 50 in a slot of 120.
            offset = (slot - size.x) * static_cast<float>(static_cast<int>(childAlignment) % 3) / 2;
        }
        float freeY = innerH - size.y;
        float y =
            padding.top + freeY * static_cast<float>(static_cast<int>(childAlignment) / 3) / 2;
        place(*children[i], x + offset, y, size);
        x += slot + spacing;
    }
}

void HorizontalLayoutGroup::readFields(const ComponentFields& fields) {
    LayoutGroup::readFields(fields);
    fields.read("spacing", spacing);
    fields.read("childControlWidth", childControlWidth);
    fields.read("childControlHeight", childControlHeight);
    fields.read("childForceExpandWidth", childForceExpandWidth);
    fields.read("childForceExpandHeight", childForceExpandHeight);
}

}  // namespace engine
