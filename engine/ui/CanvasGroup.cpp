/*
 * Combines the settings of the groups on an object and its ancestors, walking upwards afresh at
 * each query, so no combined value is stored here. Switching interactable, or a group itself, on
 * or off is also pushed down the subtree, where running controls are told to take their new state.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <vector>

#include "engine/scene/ComponentFields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Selectable.h"

namespace engine {

namespace {

// Calls visit with each running group from `at` upwards until one ignores its parents.
template <typename Visit>
void eachGroup(const Transform& at, Visit visit) {
    for (const Transform* t = &at; t; t = t->parent()) {
        // Looked through in place: graphics ask this for every frame they are drawn.
        for (const auto& component : t->gameObject()->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(component.get());
            if (!group || !group->isActiveAndEnabled()) continue;
            visit(*group);
            // The ignoring group has been visited already and still counts; the rest of its
            // object's components and everything above are left out.
            if (group->ignoreParentGroups()) return;
        }
    }
}

}  // namespace

void CanvasGroup::setAlpha(float alpha) {
    alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

void CanvasGroup::setInteractable(bool interactable) {
    if (interactable == interactable_) return;
    interactable_ = interactable;
    refreshControls();
}

void CanvasGroup::refreshControls() const {
    // An explicit stack walks the whole subtree, this object included. Controls below a group that
    // ignores its parents are told as well, though this group does not affect them.
    std::vector<const Transform*> open{transform()};
    while (!open.empty()) {
        const Transform* at = open.back();
        open.pop_back();
        for (Selectable* control : at->gameObject()->getComponents<Selectable>()) {
            if (control->isActiveAndEnabled()) control->onCanvasGroupChanged();
        }
        for (std::size_t i = 0; i < at->childCount(); ++i) open.push_back(at->child(i));
    }
}

float CanvasGroup::alphaAt(const Transform& at) {
    float alpha = 1;
    // Two nested groups at 0.5 give 0.25; no group gives 1.
    eachGroup(at, [&](const CanvasGroup& g) { alpha *= g.alpha(); });
    return alpha;
}

bool CanvasGroup::interactableAt(const Transform& at) {
    bool interactable = true;
    eachGroup(at, [&](const CanvasGroup& g) { interactable = interactable && g.interactable(); });
    return interactable;
}

bool CanvasGroup::blocksRaycastsAt(const Transform& at) {
    bool blocks = true;
    eachGroup(at, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts(); });
    return blocks;
}

void CanvasGroup::readFields(const ComponentFields& fields) {
    float alpha = alpha_;
    // Goes through setAlpha so that a stored value is held to 0 to 1 too.
    if (fields.read("alpha", alpha)) setAlpha(alpha);
    fields.read("interactable", interactable_);
    fields.read("blocksRaycasts", blocksRaycasts_);
    fields.read("ignoreParentGroups", ignoreParentGroups_);
}

}  // namespace engine
