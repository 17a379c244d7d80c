/*
 * Measures the object's content and resizes its rectangle, one axis at a time, then has a layout
 * group on the same object place its children again.
 */
#include "engine/ui/ContentSizeFitter.h"

#include <algorithm>

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Only a running layout element sets a minimum; without one, or with a negative value, it is 0 and
// a MinSize fit shrinks the axis to nothing.
float minimumAlong(const GameObject& object, int axis) {
    auto* element = object.getComponent<LayoutElement>();
    if (!element || !element->isActiveAndEnabled()) return 0;
    return std::max(0.0f, axis == 0 ? element->minWidth : element->minHeight);
}

}  // namespace

void ContentSizeFitter::SetLayoutHorizontal() {
    fit(0, horizontalFit_);
}

void ContentSizeFitter::SetLayoutVertical() {
    fit(1, verticalFit_);
}

void ContentSizeFitter::LateUpdate() {
    // Width goes first: the vertical pass measures again, with the new width already set.
    SetLayoutHorizontal();
    SetLayoutVertical();
    // The group on this object places its children within the new size in the same frame.
    if (auto* group = getComponent<LayoutGroup>(); group && group->isActiveAndEnabled())
        group->setLayout();
}

void ContentSizeFitter::fit(int axis, FitMode mode) {
    if (mode == FitMode::Unconstrained) return;
    RectTransform* rect = RectTransform::of(gameObject());
    Vector2 preferred = LayoutGroup::preferredSize(*rect);
    float size = mode == FitMode::MinSize ? minimumAlong(*gameObject(), axis)
                                          : (axis == 0 ? preferred.x : preferred.y);
    rect->setSizeWithCurrentAnchors(axis == 0, size);
}

void ContentSizeFitter::readFields(const ComponentFields& fields) {
    readEnumField(fields, "horizontalFit", horizontalFit_, 3);
    readEnumField(fields, "verticalFit", verticalFit_, 3);
}

}  // namespace engine
