/*
 * Moves an upright capsule by casting single rays from its middle, first sideways and then up or
 * down, and shortening each part to the room found. Each move rebuilds the collision flags and the
 * velocity from what really happened. simpleMove adds a fall speed kept between calls and uses
 * those flags to decide whether the fall has ended.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace engine {

const ComponentRegistration<CharacterController> registrationCharacterController(
    ComponentModule::EngineCore, "engine.CharacterController");

namespace {

constexpr int kUpright = 1;

int flag(CollisionFlags side) {
    return static_cast<int>(side);
}

}  // namespace

void CharacterController::setRadius(float radius) {
    radius_ = std::abs(radius);
}

void CharacterController::setHeight(float height) {
    height_ = std::abs(height);
}

void CharacterController::setSkinWidth(float width) {
    // A negative skin would let the capsule sink into what it meets, so it is raised to zero.
    skinWidth_ = std::max(width, 0.0f);
}

void CharacterController::readFields(const ComponentFields& fields) {
    Collider::readFields(fields);
    float value = radius_;
    if (fields.read("radius", value)) setRadius(value);
    value = height_;
    if (fields.read("height", value)) setHeight(value);
    // These two go straight into their members, as their setters apply no rule either.
    fields.read("slopeLimit", slopeLimit_);
    fields.read("stepOffset", stepOffset_);
    value = skinWidth_;
    if (fields.read("skinWidth", value)) setSkinWidth(value);
}

std::optional<RaycastHit> CharacterController::raycast(const Ray& ray, float maxDistance) const {
    Capsule shape = worldCapsule(*transform(), center(), radius_, height_, kUpright);
    return within(ray, rayCapsule(ray, shape), maxDistance);
}

// Rays start at the controller's middle, inside its own capsule, so they never meet it.
float CharacterController::room(Vector3 from, Vector3 direction, float wanted, float extent) const {
    // The ray begins at the middle, so it must also cover the body and the skin to see obstacles
    // at the far end of the motion.
    auto hit = Physics::raycast(Ray{from, direction}, wanted + extent + skinWidth_,
                                LayerMask::kEverything, QueryTriggers::Ignore);
    if (!hit) return wanted;
    // For a wish of 1, an extent of 0.5, a skin of 0.08 and a hit at 1.2, the room is 0.62. An
    // obstacle already nearer than extent plus skin gives 0: the controller stops but is not
    // pushed back.
    return std::clamp(hit->distance - extent - skinWidth_, 0.0f, wanted);
}

int CharacterController::move(Vector3 motion) {
    Transform* t = transform();
    Capsule shape = worldCapsule(*t, center(), radius_, height_, kUpright);
    Vector3 middle = (shape.a + shape.b) / 2;
    // The segment joins the cap centres, so the radius is added to reach the tip: a segment 1 long
    // with radius 0.5 reaches 1 from the middle.
    float halfHeight = (shape.b - shape.a).magnitude() / 2 + shape.radius;
    flags_ = 0;
    Vector3 side{motion.x, 0, motion.z};
    float sideLength = side.magnitude();
    if (sideLength > 0) {
        Vector3 direction = side / sideLength;
        float allowed = room(middle, direction, sideLength, shape.radius);
        if (allowed < sideLength) flags_ |= flag(CollisionFlags::Sides);
        side = direction * allowed;
    }
    float rise = motion.y;
    if (rise != 0) {
        Vector3 direction = rise > 0 ? Vector3::up() : -Vector3::up();
        // Cast from where the sideways part ended, so walking over a ledge finds the drop there
        // and not the floor left behind.
        float allowed = room(middle + side, direction, std::abs(rise), halfHeight);
        if (allowed < std::abs(rise))
            flags_ |= flag(rise > 0 ? CollisionFlags::Above : CollisionFlags::Below);
        rise = rise > 0 ? allowed : -allowed;
    }
    Vector3 moved = side + Vector3(0, rise, 0);
    t->setPosition(t->position() + moved);
    double seconds = Time::deltaTime();
    // Uses the distance covered, not the one asked, so a blocked controller reports its real
    // speed. A frame of no length gives zero instead of a division by zero.
    velocity_ = seconds > 0 ? moved / static_cast<float>(seconds) : Vector3::zero();
    return flags_;
}

bool CharacterController::simpleMove(Vector3 speed) {
    auto seconds = static_cast<float>(Time::deltaTime());
    // Always a little downwards, so that standing on the ground stays grounded.
    fallSpeed_ += kGravity * seconds;
    // fallSpeed_ is positive downwards, hence the minus. From rest, a 0.02 s frame makes it 0.1962
    // and asks for a drop of about 0.0039.
    move({speed.x * seconds, -fallSpeed_ * seconds, speed.z * seconds});
    // Without this the speed would keep growing while standing, and the next ledge would begin
    // with a plunge.
    if (isGrounded()) fallSpeed_ = 0;
    return isGrounded();
}

}  // namespace engine
