/*
 * Exposes ray casts, colliders, the character controller and rigid bodies to scripts through the
 * type registry. A script's cast runs through Physics::raycast, and its result is copied into a
 * ScriptHit that can outlive the frame. Component properties are bound to the C++ setters, so
 * scripts get the same range rules as native code.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/RefTraits.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

// A hit as scripts keep it: the collider by weak handle, so a hit read a frame later finds
// a destroyed collider gone rather than dangling.
struct ScriptHit {
    // Point, normal and distance are copies and stay as they were at the cast, even once the
    // collider is gone.
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Ref<Collider> collider;

    // Looked up through the handle on each read, so the answer turns to null when the collider is
    // destroyed.
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
};

// The hit or null, so that scripts test the answer as the platform's boolean and read the hit
// from the same value.
Value hitValue(const std::optional<RaycastHit>& hit) {
    // A miss gives the empty value, which is what scripts see as null.
    if (!hit) return {};
    // Shared ownership lets the hit last as long as a script holds it, after the native result has
    // gone out of scope.
    auto kept = std::make_shared<ScriptHit>(
        ScriptHit{hit->point, hit->normal, hit->distance, Ref<Collider>(hit->collider)});
    return TypeRegistry::global().handleOf(kept, true);
}

Value raycast(const Ray& ray, float maxDistance, int layerMask) {
    // Passes no trigger choice, so script casts meet triggers as well as solid colliders.
    return hitValue(Physics::raycast(ray, maxDistance, layerMask));
}

void declareQueries(TypeRegistry& r) {
    r.declare<Ray>("Ray", "engine")
        .valueType()
        .constructor<Vector3, Vector3>()
        .field("origin", &Ray::origin)
        .field("direction", &Ray::direction)
        .method("GetPoint", &Ray::point);
    // Scripts know ScriptHit under the name RaycastHit; the native struct, with its bare collider
    // pointer, stays on the C++ side. The transform and gameObject properties have no setter,
    // being derived from the collider.
    r.declare<ScriptHit>("RaycastHit", "engine")
        .valueType()
        .field("point", &ScriptHit::point)
        .field("normal", &ScriptHit::normal)
        .field("distance", &ScriptHit::distance)
        .field("collider", &ScriptHit::collider)
        .property("transform", &ScriptHit::transform)
        .property("gameObject", &ScriptHit::gameObject);
    // The Raycast overloads differ in their arguments and end in the same helper. A missing
    // distance becomes infinity, and a missing mask becomes ~0, with every layer bit set. The
    // unary plus turns each lambda into a plain function pointer.
    r.declare<Physics>("Physics", "engine")
        .constant("DefaultRaycastLayers", LayerMask::kEverything)
        .property("gravity", &Physics::gravity, &Physics::setGravity)
        .method(
            "Raycast", +[](const Ray& ray) { return raycast(ray, Physics::kInfinity, ~0); })
        .method(
            "Raycast", +[](const Ray& ray, float distance) { return raycast(ray, distance, ~0); })
        .method("Raycast", &raycast)
        .method(
            "Raycast",
            +[](Vector3 origin, Vector3 direction, float distance) {
                // The direction may have any length, as Physics::raycast normalises it: (0, 0, 10)
                // with distance 5 reaches 5 units, not 50.
                return raycast(Ray{origin, direction}, distance, ~0);
            })
        .method(
            "Raycast", +[](Vector3 origin, Vector3 direction, float distance, int mask) {
                return raycast(Ray{origin, direction}, distance, mask);
            });
}

void declareColliders(TypeRegistry& r) {
    // Values read back can differ from those assigned: a radius of -1 reads as 1, and a direction
    // of 5 is logged and leaves the old axis.
    r.declare<CapsuleCollider>("CapsuleCollider", "engine")
        .base<Collider>()
        .property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
        .property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
    // Only the convex flag is bound here; the triangles are set from C++ through setTriangles.
    r.declare<MeshCollider>("MeshCollider", "engine")
        .base<Collider>()
        .property("convex", &MeshCollider::convex, &MeshCollider::setConvex);
    using C = CharacterController;
    // isGrounded, velocity and collisionFlags are read-only, since move rewrites what they report.
    // Move hands back the flags as a plain number: 5 means stopped at the sides (1) and below (4).
    r.declare<CharacterController>("CharacterController", "engine")
        .base<Collider>()
        .property("radius", &C::radius, &C::setRadius)
        .property("height", &C::height, &C::setHeight)
        .property("slopeLimit", &C::slopeLimit, &C::setSlopeLimit)
        .property("stepOffset", &C::stepOffset, &C::setStepOffset)
        .property("skinWidth", &C::skinWidth, &C::setSkinWidth)
        .property("isGrounded", &C::isGrounded)
        .property("velocity", &C::velocity)
        .property("collisionFlags", &C::collisionFlags)
        .method("Move", &C::move)
        .method("SimpleMove", &C::simpleMove);
    using B = Rigidbody;
    // Assigning position calls movePosition, so it does the same as the MovePosition method. The
    // base is Component, not Collider: a body has no shape, centre or trigger flag of its own.
    r.declare<Rigidbody>("Rigidbody", "engine")
        .base<Component>()
        .property("mass", &B::mass, &B::setMass)
        .property("drag", &B::drag, &B::setDrag)
        .property("useGravity", &B::useGravity, &B::setUseGravity)
        .property("isKinematic", &B::isKinematic, &B::setKinematic)
        .property("velocity", &B::velocity, &B::setVelocity)
        .property("position", &B::position, &B::movePosition)
        .method("MovePosition", &B::movePosition)
        .method("AddForce", &B::addForce)
        .method("Sleep", &B::sleep)
        .method("WakeUp", &B::wakeUp)
        .method("IsSleeping", &B::isSleeping);
}

// A namespace-scope object, so the callback is handed over during static initialisation, without a
// call from the program's start-up code.
const TypeRegistration registration([](TypeRegistry& r) {
    declareQueries(r);
    declareColliders(r);
});

}  // namespace

// Empty, but a call to it makes a linker keep this object file when it comes from a static
// library, and the registration object above with it.
void PhysicsTypes::declared() {}

}  // namespace engine
