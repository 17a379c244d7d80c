/*
 * Finds scene objects by name through a static cache, searches a transform tree for a bone, and
 * builds an object's path from its parents.
 */
#include "core/QOR_ContainerUtil.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

engine::GameObject* QOR_ContainerUtil::getConainer(const std::string& name) {
    // Inserts an empty entry for a new name, which the next line tries to fill.
    engine::Ref<engine::GameObject>& entry = _dic[name];
    if (!entry) entry = engine::GameObject::find(name);
    return entry.get();
}

void QOR_ContainerUtil::clearAll() {
    _dic.clear();
}

engine::Transform* QOR_ContainerUtil::findBoneTransform(engine::Transform* parent,
                                                        std::string_view bone) {
    if (!parent) return nullptr;
    if (engine::Transform* direct = parent->find(bone)) return direct;
    for (std::size_t i = 0; i < parent->childCount(); ++i) {
        if (engine::Transform* found = findBoneTransform(parent->child(i), bone)) return found;
    }
    return nullptr;
}

std::string QOR_ContainerUtil::genName(engine::GameObject* go, std::string_view stopName) {
    if (!go) return {};
    std::string path = go->name();
    for (engine::Transform* at = go->transform()->parent(); at; at = at->parent()) {
        // For a/b/c, stopName "a" gives "b/c"; the object's own name is not compared.
        if (at->gameObject()->name() == stopName) break;
        path = at->gameObject()->name() + "/" + path;
    }
    return path;
}
