/*
 * Derives world placement from local values by climbing the parent chain, and changes the
 * hierarchy by handing an object's owning pointer from one sibling list to another. World values
 * are not stored, so moving a parent moves its descendants without any update, but each read costs
 * a climb to the root.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {

// A zero scale flattens an axis and cannot be undone, so the result is 0 instead of infinity or
// NaN.
float safeDivide(float value, float by) {
    return by == 0 ? 0 : value / by;
}

Vector3 divide(Vector3 v, Vector3 by) {
    return {safeDivide(v.x, by.x), safeDivide(v.y, by.y), safeDivide(v.z, by.z)};
}

}  // namespace

// Needs a parent or a scene; a root outside any scene would dereference null here, so callers test
// for that first.
SiblingList& Transform::siblings() const {
    if (parent_) return parent_->children_;
    return gameObject()->scene_->roots_;
}

std::shared_ptr<GameObject> Transform::takeFromSiblings() {
    if (!parent_ && !gameObject()->scene_) return nullptr;
    auto owned = siblings().take(*gameObject());
    if (owned) gameObject()->scene_ = nullptr;
    return owned;
}

bool Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    // isChildOf also counts the transform itself, so this one test covers both kinds of loop.
    if (parent && parent->isChildOf(this)) {
        Log::error("cannot parent " + name() + " under itself or one of its descendants");
        return false;
    }
    if (parent && (parent->isDestroyed() || parent->gameObject()->isDestroying())) {
        Log::error("cannot parent " + name() + " under an object that is being destroyed");
        return false;
    }
    // World values are computed through parent_, so they must be read before it changes. The scene
    // is noted too, so that an object turned into a root stays in it.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();
    Scene* scene = gameObject()->scene();
    // From here until the object is added again, self is what keeps it owned. An object that no
    // list holds gives null, and nothing has changed yet.
    auto self = takeFromSiblings();
    if (!self) return false;
    parent_ = parent;
    if (parent) {
        parent->children_.add(std::move(self));
    } else {
        (scene ? *scene : SceneManager::activeScene()).adopt(std::move(self));
    }
    if (worldPositionStays) {
        setPosition(worldPosition);
        setRotation(worldRotation);
        // World scale 2 under a parent of scale 4 becomes local scale 0.5.
        localScale_ = parent ? divide(worldScale, parent->lossyScale()) : worldScale;
    }
    // Runs after the move, since being active depends on the objects above.
    gameObject()->refreshActive();
    for (const auto& component : gameObject()->components())
        component->OnTransformParentChanged(worldPositionStays);
    return true;
}

Transform* Transform::root() {
    Transform* at = this;
    while (at->parent_) at = at->parent_;
    return at;
}

Transform* Transform::child(std::size_t index) const {
    return index < children_.size() ? children_[index]->transform() : nullptr;
}

std::size_t Transform::siblingIndex() const {
    if (!parent_ && !gameObject()->scene_) return 0;
    return siblings().indexOf(*gameObject());
}

void Transform::setSiblingIndex(std::size_t index) {
    if (!parent_ && !gameObject()->scene_) return;
    auto& list = siblings();
    std::size_t from = siblingIndex();
    if (from >= list.size()) return;
    // Too large an index means last: with 3 siblings, 10 becomes 2.
    list.move(from, std::min(index, list.size() - 1));
}

void Transform::setAsLastSibling() {
    if (!parent_ && !gameObject()->scene_) return;
    setSiblingIndex(siblings().size() - 1);
}

bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* at = this; at; at = at->parent_) {
        if (at == ancestor) return true;
    }
    return false;
}

// Follows the first child of each name and never backtracks: if two children are called "Panel"
// and only the second has a "Button", "Panel/Button" gives null. An empty path gives null too.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const auto& child : at->children_) {
            if (child->name() == step) {
                next = child->transform();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform* Transform::findDeep(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name() == name) return child->transform();
        if (Transform* found = child->transform()->findDeep(name)) return found;
    }
    return nullptr;
}

Vector3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vector3 position) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(position) : position;
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quaternion rotation) {
    // Normalizing keeps rounding errors from building up over repeated turns.
    localRotation_ = parent_ ? (parent_->rotation().inverse() * rotation.normalized()).normalized()
                             : rotation.normalized();
}

void Transform::lookAt(Vector3 target, Vector3 up) {
    setRotation(Quaternion::lookRotation(target - position(), up));
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::transformPoint(Vector3 local) const {
    // Scale, then turn, then move: with position x 1, scale 2 and no rotation, local x 3 lands at
    // 7.
    return position() + rotation() * Vector3::scale(lossyScale(), local);
}

Vector3 Transform::inverseTransformPoint(Vector3 world) const {
    // Undoes transformPoint in reverse order: (7 - 1) / 2 gives 3 again.
    return divide(rotation().inverse() * (world - position()), lossyScale());
}

}  // namespace engine
