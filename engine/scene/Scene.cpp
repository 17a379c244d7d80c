#include "engine/scene/Scene.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/NameIndex.h"

namespace engine {
namespace {

std::size_t depth(const Transform* at) {
    std::size_t levels = 0;
    for (; at->parent(); at = at->parent()) ++levels;
    return levels;
}

// Whether a comes before b depth-first; both are in the same scene.
bool precedes(const GameObject& a, const GameObject& b) {
    const Transform* x = a.transform();
    const Transform* y = b.transform();
    std::size_t dx = depth(x), dy = depth(y);
    for (; dx > dy; --dx) x = x->parent();
    for (; dy > dx; --dy) y = y->parent();
    // An ancestor comes before its descendants.
    if (x == y) return a.transform() == x && &a != &b;
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    return x->siblingIndex() < y->siblingIndex();
}

}  // namespace

Scene::~Scene() {
    destroyAll();
}

bool Scene::shows(const GameObject& object) const {
    // Only roots that a scene holds know their scene; a root target needs no look at its transform.
    const GameObject* at = &object;
    while (!at->scene_) {
        const Transform* parent = at->transform()->parent();
        if (!parent || !at->activeInHierarchy()) return false;
        at = parent->gameObject();
    }
    return at->activeInHierarchy() && at->scene_ == this;
}

GameObject* Scene::find(std::string_view nameOrPath) const {
    if (nameOrPath.starts_with('/')) nameOrPath.remove_prefix(1);
    auto slash = nameOrPath.find('/');
    GameObject* first = nullptr;
    if (slash == std::string_view::npos) {
        for (GameObject* object = NameIndex::first(nameOrPath); object;
             object = NameIndex::next(*object)) {
            if (shows(*object) && (!first || precedes(*object, *first))) first = object;
        }
        return first;
    }
    // Under the first root of that name, in sibling order, where the rest of the path leads to an
    // active object.
    GameObject* firstRoot = nullptr;
    for (GameObject* root = NameIndex::first(nameOrPath.substr(0, slash)); root;
         root = NameIndex::next(*root)) {
        if (root->transform()->parent() || !shows(*root)) continue;
        if (firstRoot && precedes(*firstRoot, *root)) continue;
        Transform* found = root->transform()->find(nameOrPath.substr(slash + 1));
        if (!found || !found->gameObject()->activeInHierarchy()) continue;
        first = found->gameObject();
        firstRoot = root;
    }
    return first;
}

void Scene::adopt(std::shared_ptr<GameObject> root) {
    root->scene_ = this;
    roots_.add(std::move(root));
}

void Scene::destroyAll() {
    // Destroying a root can make new roots (children set free in OnDestroy), so repeat.
    while (!roots_.empty()) {
        auto roots = roots_.items();
        for (auto& root : roots) Object::destroyImmediate(root.get());
        // Never loop on a root that is gone but somehow still listed.
        roots_.removeIf([](const GameObject& root) { return root.isDestroyed(); });
    }
}

}  // namespace engine
