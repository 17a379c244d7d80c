#pragma once

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

// The components of type T on an object and every object under it, inactive ones included,
// depth-first, held weakly.
template <typename T>
std::vector<engine::Ref<T>> componentsUnder(engine::GameObject& go) {
    std::vector<engine::Ref<T>> found;
    for (T* own : go.getComponents<T>()) found.emplace_back(own);
    engine::Transform* tf = go.transform();
    for (std::size_t i = 0; i < tf->childCount(); ++i) {
        auto below = componentsUnder<T>(*tf->child(i)->gameObject());
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}
