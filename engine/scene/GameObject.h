#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflect/ComponentClass.h"
#include "engine/scene/Object.h"

namespace engine {

class Component;
class CopyMap;
class Scene;
class Transform;
using ComponentCopier = std::shared_ptr<Component> (*)(const Component&);

// A named object of the scene with its transform and components. The scene owns root objects,
// a transform owns its children, an object owns its components.
class GameObject : public Object {
    struct Token {};

  public:
    GameObject(Token, std::string name);
    ~GameObject() override;

    // A new root object of the active scene.
    static GameObject* create(std::string name = "GameObject");
    // An active object by name (depth-first over the active scene, then the kept objects) or by
    // a '/' path from a root ("Canvas/Panel/Button").
    static GameObject* find(std::string_view nameOrPath);
    // A copy of a live object with its children and components, named with "(Clone)".
    static GameObject* instantiate(const GameObject& original, Transform* parent = nullptr,
                                   bool worldPositionStays = false);

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform* transform() const { return transform_; }
    // The scene that holds this object's root.
    Scene* scene() const;

    template <typename T, typename... Args>
    T* addComponent(Args&&... args);
    // By registered class name, qualified or bare (ComponentRegistry); null with an error line
    // when no class has that name.
    Component* addComponent(std::string_view className);
    // Of a class found elsewhere than in the registry (a module loaded at run time).
    Component* addComponent(const ComponentClass& type);

    template <typename T>
    T* getComponent() const;
    template <typename T>
    std::vector<T*> getComponents() const;
    // This object first, then its descendants depth-first.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <typename T>
    T* getComponentInParent() const;
    Component* getComponent(std::string_view className) const;
    Component* getComponentInParent(std::string_view className) const;

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Calls the operation on every component that registered it; false when none did.
    bool sendMessage(std::string_view operation, const std::string& text = {});

  private:
    friend class Component;
    friend class Transform;
    friend class Scene;
    friend class ObjectBuilder;
    friend class NameIndex;

    Component* attach(std::shared_ptr<Component> component, ComponentCopier copier);
    void detach(Component* component);
    // Recomputes activeInHierarchy here and below and tells the components.
    void refreshActive();
    void teardown() override;
    void markDestroying() override;
    void cloneInto(GameObject& copy, CopyMap& copies, std::vector<Component*>& copied) const;

    // The hierarchy, for the templates above (Transform is incomplete where they are defined).
    std::size_t childObjectCount() const;
    GameObject* childObject(std::size_t index) const;
    GameObject* parentObject() const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;  // set on root objects only
    // The chain of objects of the same name, kept by NameIndex.
    GameObject* previousNamesake_ = nullptr;
    GameObject* nextNamesake_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

template <typename T, typename... Args>
T* engine::GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto component = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    return attach(std::move(component), &copyComponent<T>) ? raw : nullptr;
}

template <typename T>
T* engine::GameObject::getComponent() const {
    for (const auto& component : components_) {
        if (component->isDestroying()) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> engine::GameObject::getComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
        if (component->isDestroying()) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) found.push_back(typed);
    }
    return found;
}

template <typename T>
T* engine::GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* own = getComponent<T>()) return own;
    for (std::size_t i = 0; i < childObjectCount(); ++i) {
        if (T* found = childObject(i)->getComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <typename T>
T* engine::GameObject::getComponentInParent() const {
    for (const GameObject* at = this; at; at = at->parentObject()) {
        if (T* found = at->getComponent<T>()) return found;
    }
    return nullptr;
}
