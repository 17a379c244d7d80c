/*
 * Builds, finds, copies, activates and takes apart the objects of a hierarchy. Ownership runs
 * downwards through shared pointers, while the links back up (a component's object, a transform's
 * parent) are raw. Whether components run follows from activeInHierarchy_, which refreshActive
 * derives from the parent and pushes down the tree, so it has to run after an object is placed or
 * switched. Destruction has two stages: markDestroying flags a whole subtree, and teardown later
 * takes it apart, components first, then children, then the transform.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/CopyMap.h"
#include "engine/scene/NameIndex.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

GameObject::GameObject(Token, std::string name) : name_(std::move(name)) {
    // The transform is an ordinary entry of components_, which owns it; transform_ is a shortcut
    // to it. Loops over the components that must leave it alone therefore test for it.
    auto transform = std::make_shared<Transform>();
    transform->gameObject_ = this;
    transform_ = transform.get();
    components_.push_back(std::move(transform));
    NameIndex::add(*this);
}

GameObject::~GameObject() {
    NameIndex::remove(*this);
}

void GameObject::setName(std::string name) {
    // Leaves the index while the old name still stands, because the index chains objects by name.
    NameIndex::remove(*this);
    name_ = std::move(name);
    NameIndex::add(*this);
}

GameObject* GameObject::create(std::string name) {
    auto object = std::make_shared<GameObject>(Token{}, std::move(name));
    SceneManager::activeScene().adopt(object);
    // Needs the scene set by adoption: an object with neither parent nor scene counts as inactive.
    object->refreshActive();
    return object.get();
}

GameObject* GameObject::find(std::string_view nameOrPath) {
    return SceneManager::find(nameOrPath);
}

GameObject* GameObject::instantiate(const GameObject& original, Transform* parent,
                                    bool worldPositionStays) {
    if (original.isDestroyed()) {
        Log::error("cannot instantiate the destroyed object " + original.name_);
        return nullptr;
    }
    auto copy = std::make_shared<GameObject>(Token{}, original.name_ + "(Clone)");
    CopyMap copies;
    std::vector<Component*> copied;
    original.cloneInto(*copy, copies, copied);
    // Once the whole hierarchy exists, so that references to later siblings find their copies.
    for (Component* component : copied) component->remapReferences(copies);
    // Placed as a root first so that setParent can keep or drop the world placement.
    Scene* scene = original.scene();
    (scene ? *scene : SceneManager::activeScene()).adopt(copy);
    // World values become local ones, which is the same thing for a root. With plain offsets, an
    // original at local 1 under a parent at 10 gives a copy at 11; if worldPositionStays is false,
    // the block below puts it back to local 1 before parenting.
    copy->transform_->setLocalPosition(original.transform_->position());
    copy->transform_->setLocalRotation(original.transform_->rotation());
    copy->transform_->setLocalScale(original.transform_->lossyScale());
    if (parent) {
        if (!worldPositionStays) {
            copy->transform_->setLocalPosition(original.transform_->localPosition());
            copy->transform_->setLocalRotation(original.transform_->localRotation());
            copy->transform_->setLocalScale(original.transform_->localScale());
        }
        copy->transform_->setParent(parent, worldPositionStays);
    }
    copy->refreshActive();
    return copy.get();
}

// Copies depth-first into an object that is not placed yet, so its components attach while it is
// inactive. Fills copies with pairs of original and copy, and copied with the new components, for
// the caller's remapping pass.
void GameObject::cloneInto(GameObject& copy, CopyMap& copies,
                           std::vector<Component*>& copied) const {
    copies.add(*this, copy);
    copies.add(*transform_, *copy.transform_);
    copy.tag_ = tag_;
    copy.layer_ = layer_;
    copy.activeSelf_ = activeSelf_;
    copy.transform_->localPosition_ = transform_->localPosition_;
    copy.transform_->localRotation_ = transform_->localRotation_;
    copy.transform_->localScale_ = transform_->localScale_;
    for (const auto& component : components_) {
        // The copy's constructor already made its transform, and the values were carried over
        // above.
        if (component.get() == transform_ || component->isDestroying()) continue;
        auto duplicate = component->copier_ ? component->copier_(*component) : nullptr;
        if (!duplicate) {
            Log::warning("a component of " + name_ +
                         " cannot be copied and is left out of the copy");
            continue;
        }
        // Passing the copier along lets the copy be instantiated in turn.
        Component* attached = copy.attach(std::move(duplicate), component->copier_);
        copies.add(*component, *attached);
        copied.push_back(attached);
    }
    for (const auto& child : transform_->children_) {
        if (child->isDestroying()) continue;
        auto childCopy = std::make_shared<GameObject>(Token{}, child->name_);
        child->cloneInto(*childCopy, copies, copied);
        // Linked directly, which leaves the local values just copied as they are. This comes
        // before the move below, which empties childCopy.
        childCopy->transform_->parent_ = copy.transform_;
        copy.transform_->children_.add(std::move(childCopy));
    }
}

Scene* GameObject::scene() const {
    const Transform* root = transform_;
    while (root->parent_) root = root->parent_;
    return root->gameObject_->scene_;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive();
}

void GameObject::refreshActive() {
    const Transform* parent = transform_->parent_;
    bool placed = parent || scene_;
    bool now = placed && activeSelf_ && (!parent || parent->gameObject_->activeInHierarchy_);
    // Descendants depend on this object only through this flag, so when it is unchanged the walk
    // can stop. Switching an object under an inactive parent changes activeSelf_ and ends here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // By index: callbacks may add components or children while this runs.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // A shared copy keeps the component alive should a callback detach it.
        auto component = components_[i];
        component->refreshRunning();
    }
    for (std::size_t i = 0; i < transform_->children_.size(); ++i) {
        auto child = transform_->children_[i];
        child->refreshActive();
    }
}

// Takes ownership of the component, or drops it and returns null when this object is going. The
// refresh comes last, so that a component that starts running already has its object and its place
// in the list.
Component* GameObject::attach(std::shared_ptr<Component> component, ComponentCopier copier) {
    if (isDestroying() || isDestroyed()) {
        Log::warning("component not added: " + name_ + " is being destroyed");
        return nullptr;
    }
    Component* raw = component.get();
    raw->gameObject_ = this;
    raw->copier_ = copier;
    components_.push_back(std::move(component));
    raw->refreshRunning();
    return raw;
}

void GameObject::detach(Component* component) {
    std::erase_if(components_, [component](const auto& owned) { return owned.get() == component; });
}

Component* GameObject::addComponent(std::string_view className) {
    const ComponentClass* type = ComponentRegistry::find(className);
    if (!type) {
        Log::error("no component class named " + std::string(className));
        return nullptr;
    }
    return addComponent(*type);
}

Component* GameObject::addComponent(const ComponentClass& type) {
    return attach(type.create(), type.copier);
}

Component* GameObject::getComponent(std::string_view className) const {
    const ComponentClass* type = ComponentRegistry::find(className);
    if (!type) return nullptr;
    for (const auto& component : components_) {
        if (!component->isDestroying() && type->isInstance(*component)) return component.get();
    }
    return nullptr;
}

Component* GameObject::getComponentInParent(std::string_view className) const {
    for (const GameObject* at = this; at; at = at->parentObject()) {
        if (Component* found = at->getComponent(className)) return found;
    }
    return nullptr;
}

bool GameObject::sendMessage(std::string_view operation, const std::string& text) {
    bool handled = false;
    // The size is read again each round, so a component added by an operation gets the message
    // too.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (components_[i]->isDestroying()) continue;
        const OperationHandler* handler = components_[i]->findOperation(operation);
        if (!handler) continue;
        // Held while its operation runs.
        auto component = components_[i];
        component->runOperation(*handler, operation, text);
        handled = true;
    }
    return handled;
}

std::size_t GameObject::childObjectCount() const {
    return transform_->childCount();
}
GameObject* GameObject::childObject(std::size_t index) const {
    return transform_->children_[index].get();
}
GameObject* GameObject::parentObject() const {
    return transform_->parent_ ? transform_->parent_->gameObject_ : nullptr;
}

// Marks everything below at once, though teardown comes later; in between, getComponent and
// sendMessage pass over the marked components and attach refuses new ones.
void GameObject::markDestroying() {
    Object::markDestroying();
    for (auto& component : components_) component->markDestroying();
    for (auto& child : transform_->children_) child->markDestroying();
}

void GameObject::teardown() {
    if (isDestroyed()) return;
    // Taking the object from its siblings at the end may release its last owner, so this reference
    // holds it until the function returns.
    auto keepAlive = shared_from_this();
    // Each component leaves the list as it goes; one added meanwhile (by an OnDestroy on a child
    // placed after its parent was marked) goes too instead of staying in the loop.
    for (std::size_t i = 0; i < components_.size();) {
        Component* component = components_[i].get();
        // The transform stays until the children are gone, since it holds their list.
        if (component == transform_ || component->isDestroyed()) {
            ++i;
            continue;
        }
        component->teardown();
    }
    // A copy of the list, because each child takes itself out of the original during its own
    // teardown.
    auto children = transform_->children_.items();
    for (auto& child : children) child->teardown();
    transform_->teardown();
    activeInHierarchy_ = false;
    markDestroyed();
    auto owned = transform_->takeFromSiblings();
}

}  // namespace engine
