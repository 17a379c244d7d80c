#include "engine/scene/Scene.h"

#include "engine/scene/GameObject.h"

namespace engine {
namespace {

GameObject* findActive(GameObject& object, std::string_view name) {
    if (!object.activeInHierarchy()) return nullptr;
    if (object.name() == name) return &object;
    Transform* transform = object.transform();
    for (std::size_t i = 0; i < transform->childCount(); ++i) {
        if (GameObject* found = findActive(*transform->child(i)->gameObject(), name)) return found;
    }
    return nullptr;
}

}  // namespace

Scene::~Scene() {
    destroyAll();
}

GameObject* Scene::find(std::string_view nameOrPath) const {
    if (nameOrPath.starts_with('/')) nameOrPath.remove_prefix(1);
    auto slash = nameOrPath.find('/');
    for (const auto& root : roots_) {
        if (slash == std::string_view::npos) {
            if (GameObject* found = findActive(*root, nameOrPath)) return found;
            continue;
        }
        if (root->name() != nameOrPath.substr(0, slash) || !root->activeInHierarchy()) continue;
        Transform* found = root->transform()->find(nameOrPath.substr(slash + 1));
        if (found && found->gameObject()->activeInHierarchy()) return found->gameObject();
    }
    return nullptr;
}

void Scene::adopt(std::shared_ptr<GameObject> root) {
    root->scene_ = this;
    roots_.push_back(std::move(root));
}

void Scene::destroyAll() {
    // Destroying a root can make new roots (children set free in OnDestroy), so repeat.
    while (!roots_.empty()) {
        auto roots = roots_;
        for (auto& root : roots) Object::destroyImmediate(root.get());
        // Never loop on a root that is gone but somehow still listed.
        std::erase_if(roots_, [](const auto& root) { return root->isDestroyed(); });
    }
}

}  // namespace engine
