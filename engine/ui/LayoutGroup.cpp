/*
 * Supplies the measuring and placing steps that concrete layout groups build setLayout from.
 * rectChildren picks the children, preferredSize measures one, blockStart aligns the whole block
 * within the padding, and place writes the result to a child's RectTransform. Positions run right
 * and down from the parent's top left until place converts them.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"

namespace engine {

// Text wins over a nested group, and a LayoutElement then overrides each axis alone: text of 80x20
// with preferredWidth 100 and preferredHeight -1 gives 100x20.
Vector2 LayoutGroup::preferredSize(RectTransform& child) {
    Rect own = child.rect();
    Vector2 size{own.width, own.height};
    if (auto* text = child.getComponent<Text>()) {
        size = {text->preferredWidth(), text->preferredHeight()};
    } else if (auto* group = child.getComponent<LayoutGroup>()) {
        size = group->preferredBlockSize();
    }
    if (auto* element = child.getComponent<LayoutElement>()) {
        if (element->preferredWidth >= 0) size.x = element->preferredWidth;
        if (element->preferredHeight >= 0) size.y = element->preferredHeight;
    }
    return size;
}

Vector2 LayoutGroup::preferredBlockSize() const {
    Rect own = RectTransform::of(gameObject())->rect();
    return {own.width, own.height};
}

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
    std::vector<RectTransform*> children;
    Transform* t = transform();
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->child(i)->gameObject();
        if (!child->activeInHierarchy()) continue;
        auto* element = child->getComponent<LayoutElement>();
        if (element && element->isActiveAndEnabled() && element->ignoreLayout) continue;
        // Children come in sibling order, and one without a RectTransform gets it here.
        children.push_back(RectTransform::of(child));
    }
    return children;
}

void LayoutGroup::place(RectTransform& child, float x, float y, Vector2 size) {
    // Both anchors sit on the parent's top left, so sizeDelta is the full size. Since y points up,
    // the offset is negated: (10, 5) with size 40x20 and a centred pivot gives (30, -15).
    child.setAnchorMin({0, 1});
    child.setAnchorMax({0, 1});
    child.setSizeDelta(size);
    Vector2 pivot = child.pivot();
    child.setAnchoredPosition({x + size.x * pivot.x, -(y + size.y * (1 - pivot.y))});
}

Vector2 LayoutGroup::blockStart(Vector2 size) const {
    Rect r = RectTransform::of(gameObject())->rect();
    float freeX = r.width - padding.left - padding.right - size.x;
    float freeY = r.height - padding.top - padding.bottom - size.y;
    // The alignment value counts through a 3x3 grid by rows. Column 1 takes half the free width:
    // 100 wide, padding 10 each side and a block of 40 start at 10 + 20 = 30.
    int column = static_cast<int>(childAlignment) % 3;
    int row = static_cast<int>(childAlignment) / 3;
    return {padding.left + freeX * static_cast<float>(column) / 2,
            padding.top + freeY * static_cast<float>(row) / 2};
}

void LayoutGroup::readFields(const ComponentFields& fields) {
    Vector2 horizontal{padding.left, padding.right}, vertical{padding.top, padding.bottom};
    if (fields.read("paddingLeftRight", horizontal)) {
        padding.left = horizontal.x;
        padding.right = horizontal.y;
    }
    if (fields.read("paddingTopBottom", vertical)) {
        padding.top = vertical.x;
        padding.bottom = vertical.y;
    }
    readEnumField(fields, "childAlignment", childAlignment, 9);
}

}  // namespace engine
