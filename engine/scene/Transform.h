#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/SiblingList.h"

namespace engine {

// Placement of a game object and its place in the hierarchy. Children are kept in sibling order
// and owned here.
class Transform : public Component {
  public:
    Transform() { runsInLoop_ = false; }

    Transform* parent() const { return parent_; }
    // Keeps the world placement unless worldPositionStays is false, where the local values stay.
    // Refused (with an error line) when the new parent is this transform or one of its descendants.
    bool setParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();

    std::size_t childCount() const { return children_.size(); }
    // Null when out of range.
    Transform* child(std::size_t index) const;
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    bool isChildOf(const Transform* ancestor) const;

    // A descendant by '/' path of child names ("Panel/Button"), inactive ones included.
    Transform* find(std::string_view path) const;
    // The first descendant of that name, depth-first.
    Transform* findDeep(std::string_view name) const;

    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vector3 position) { localPosition_ = position; }
    Vector3 position() const;
    void setPosition(Vector3 position);

    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(Quaternion rotation) { localRotation_ = rotation.normalized(); }
    Quaternion rotation() const;
    void setRotation(Quaternion rotation);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::euler(degrees); }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::euler(degrees)); }
    // Turns the forward axis towards a world point.
    void lookAt(Vector3 target, Vector3 up = Vector3::up());

    Vector3 localScale() const { return localScale_; }
    void setLocalScale(Vector3 scale) { localScale_ = scale; }
    // World scale, ignoring the skew that rotated, unevenly scaled parents would add.
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }

    Vector3 transformPoint(Vector3 local) const;
    Vector3 inverseTransformPoint(Vector3 world) const;
    Vector3 transformDirection(Vector3 local) const { return rotation() * local; }
    void translate(Vector3 worldOffset) { setPosition(position() + worldOffset); }

  protected:
    bool goesWithItsObject() const override { return true; }

  private:
    friend class GameObject;
    friend class ObjectBuilder;
    friend class SceneManager;
    friend class SiblingList;

    // The list that holds this object: the parent's children or its scene's roots.
    SiblingList& siblings() const;
    std::shared_ptr<GameObject> takeFromSiblings();

    Transform* parent_ = nullptr;
    SiblingList children_;
    // This object's place in its sibling list, kept by the list.
    std::size_t slot_ = 0;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
};

}  // namespace engine
