/*
 * Derives a transform's local position from anchors, pivot and an anchored offset, and converts
 * screen points into the rectangle. place writes the position and remembers it in placedAt_ with
 * its anchor point in lastReference_; anchoredPosition compares against these to notice moves made
 * directly on the transform. Setters therefore call sync before changing a value and place after
 * it, and place carries the change down to child rectangles.
 */
#include "engine/ui/RectTransform.h"

#include "engine/render/EnumField.h"
#include "engine/scene/ComponentFields.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Each axis has its own factor, taken from t.x and t.y.
Vector2 lerp2(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

Vector2 times(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

}  // namespace

RectTransform* RectTransform::of(GameObject* object) {
    if (auto* existing = object->getComponent<RectTransform>()) return existing;
    auto* added = object->addComponent<RectTransform>();
    Vector3 local = object->transform()->localPosition();
    // Setting both to the current position keeps the new component from mistaking it for an
    // outside move.
    added->anchored_ = added->placedAt_ = {local.x, local.y};
    return added;
}

void RectTransform::setAnchorMin(Vector2 anchor) {
    // Absorbs any direct move while the old anchor point still applies.
    sync();
    anchorMin_ = anchor;
    place();
}

void RectTransform::setAnchorMax(Vector2 anchor) {
    sync();
    anchorMax_ = anchor;
    place();
}

void RectTransform::setPivot(Vector2 pivot) {
    sync();
    pivot_ = pivot;
    place();
}

void RectTransform::setSizeDelta(Vector2 size) {
    sync();
    sizeDelta_ = size;
    place();
}

Vector2 RectTransform::anchoredPosition() const {
    // Someone may have moved the transform directly (tweens of the local position).
    Vector3 local = transform()->localPosition();
    Vector2 at{local.x, local.y};
    // If place put it at 60 for anchor point 50 and a tween moved it to 75, the answer is 25, not
    // the stored 10.
    return at == placedAt_ ? anchored_ : at - lastReference_;
}

// No sync is needed, as the stored offset is overwritten.
void RectTransform::setAnchoredPosition(Vector2 position) {
    anchored_ = position;
    place();
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 p = anchoredPosition();
    return {p.x, p.y, transform()->localPosition().z};
}

void RectTransform::setAnchoredPosition3D(Vector3 position) {
    Vector3 local = transform()->localPosition();
    // Depth goes first with x and y untouched; place then keeps whatever z it finds.
    transform()->setLocalPosition({local.x, local.y, position.z});
    setAnchoredPosition({position.x, position.y});
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - times(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + times(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::setOffsetMin(Vector2 offset) {
    // The opposite corner is read before the size changes, so it stays put. With edges 0 and 100
    // and pivot 0.5, a new minimum of 20 gives size 80 and anchored position 60.
    Vector2 max = offsetMax();
    sizeDelta_ = max - offset;
    anchored_ = offset + times(sizeDelta_, pivot_);
    place();
}

void RectTransform::setOffsetMax(Vector2 offset) {
    Vector2 min = offsetMin();
    sizeDelta_ = offset - min;
    anchored_ = min + times(sizeDelta_, pivot_);
    place();
}

void RectTransform::setSizeWithCurrentAnchors(bool horizontal, float size) {
    sync();
    Vector2 parent = parentSize();
    if (horizontal) {
        // Stretched anchors already contribute part of the size: for 150 inside a parent of 200
        // with anchors 0 and 1, sizeDelta is -50.
        sizeDelta_.x = size - parent.x * (anchorMax_.x - anchorMin_.x);
    } else {
        sizeDelta_.y = size - parent.y * (anchorMax_.y - anchorMin_.y);
    }
    place();
}

// Without a parent rectangle the anchor span counts as zero, leaving sizeDelta alone.
Vector2 RectTransform::size() const {
    return times(parentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    // Local coordinates have the pivot at the origin: width 100 with pivot 0.25 runs from -25 to
    // 75.
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
    Rect r = rect();
    const Transform* t = transform();
    // Order is bottom left, top left, top right, bottom right.
    return {t->transformPoint({r.x, r.y, 0}), t->transformPoint({r.x, r.yMax(), 0}),
            t->transformPoint({r.xMax(), r.yMax(), 0}), t->transformPoint({r.xMax(), r.y, 0})};
}

RectTransform* RectTransform::parentRect() const {
    Transform* parent = transform()->parent();
    return parent ? parent->gameObject()->getComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::parentSize() const {
    RectTransform* parent = parentRect();
    if (!parent) return Vector2::zero();
    Rect r = parent->rect();
    return {r.width, r.height};
}

Vector2 RectTransform::anchorReference() const {
    RectTransform* parent = parentRect();
    if (!parent) return Vector2::zero();
    Rect r = parent->rect();
    Vector2 min{r.x, r.y};
    Vector2 max{r.xMax(), r.yMax()};
    Vector2 lower = lerp2(min, max, anchorMin_);
    Vector2 upper = lerp2(min, max, anchorMax_);
    // The pivot picks the point between the two anchors. A parent spanning -100 to 100 with
    // anchors 0 and 1 gives -50 for pivot 0.25.
    return lerp2(lower, upper, pivot_);
}

void RectTransform::sync() {
    anchored_ = anchoredPosition();
}

void RectTransform::place() {
    Vector2 reference = anchorReference();
    Vector2 p = reference + anchored_;
    float z = transform()->localPosition().z;
    transform()->setLocalPosition({p.x, p.y, z});
    // Must match what was just written, or the next read would take it for an outside move.
    placedAt_ = p;
    lastReference_ = reference;
    Transform* t = transform();
    // Children's anchors depend on this rectangle, so each is placed again, recursively. A child
    // without a RectTransform ends the descent.
    for (std::size_t i = 0; i < t->childCount(); ++i) {
        if (auto* child = t->child(i)->gameObject()->getComponent<RectTransform>()) {
            child->refresh();
        }
    }
}

void RectTransform::OnTransformParentChanged(bool worldPositionStays) {
    if (worldPositionStays) {
        Vector3 local = transform()->localPosition();
        // The transform stays where it is and the offset is recomputed against the new parent. In
        // the other case the offset is kept and place moves the transform.
        anchored_ = Vector2{local.x, local.y} - anchorReference();
    } else {
        sync();
    }
    place();
}

void RectTransform::refresh() {
    sync();
    place();
}

// Intersects the screen ray with the rectangle's plane, ignoring its edges. With no camera, screen
// coordinates serve as world coordinates and the ray runs along z.
bool RectTransform::screenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                       const Camera* camera, Vector3& world) {
    const Transform* t = rect.transform();
    Vector3 normal = t->rotation() * Vector3{0, 0, -1};
    Vector3 origin{screen.x, screen.y, 0};
    Vector3 direction{0, 0, 1};
    if (camera) {
        Ray ray = camera->screenPointToRay({screen.x, screen.y, 0});
        origin = ray.origin;
        direction = ray.direction;
    }
    float facing = Vector3::dot(direction, normal);
    // A ray parallel to the plane has no single hit point, and the division below would blow up;
    // world is left unset.
    if (std::fabs(facing) < 1e-6f) return false;
    float distance = Vector3::dot(t->position() - origin, normal) / facing;
    world = origin + direction * distance;
    return true;
}

bool RectTransform::screenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                       const Camera* camera, Vector2& local) {
    Vector3 world;
    if (!screenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
    Vector3 p = rect.transform()->inverseTransformPoint(world);
    local = {p.x, p.y};
    return true;
}

bool RectTransform::rectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen,
                                                 const Camera* camera) {
    Vector2 local;
    if (!screenPointToLocalPointInRectangle(rect, screen, camera, local)) return false;
    Rect r = rect.rect();
    // All four edges count as inside.
    return local.x >= r.x && local.x <= r.xMax() && local.y >= r.y && local.y <= r.yMax();
}

void RectTransform::readFields(const ComponentFields& fields) {
    fields.read("anchorMin", anchorMin_);
    fields.read("anchorMax", anchorMax_);
    fields.read("pivot", pivot_);
    fields.read("sizeDelta", sizeDelta_);
    fields.read("anchoredPosition", anchored_);
    // Fields are stored directly and placed once at the end, so no half-loaded combination reaches
    // the transform or the children.
    place();
}

}  // namespace engine
