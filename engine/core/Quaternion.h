#pragma once

#include "engine/core/Vector3.h"

namespace engine {

// A rotation. Euler angles are in degrees, applied about z, then x, then y.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static constexpr Quaternion identity() { return {}; }
    static Quaternion euler(Vector3 degrees);
    static Quaternion euler(float x, float y, float z) { return euler(Vector3{x, y, z}); }
    static Quaternion angleAxis(float degrees, Vector3 axis);
    // Looks along forward with up as near to upwards as it can be; identity for a zero forward.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion slerp(Quaternion a, Quaternion b, float t);
    static float dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees between two rotations.
    static float angle(Quaternion a, Quaternion b);

    // Each angle in [0, 360).
    Vector3 eulerAngles() const;
    // Unit length; a zero quaternion becomes the identity.
    Quaternion normalized() const;
    Quaternion inverse() const { return Quaternion{-x, -y, -z, w}.normalized(); }

    Quaternion operator*(Quaternion o) const;
    Vector3 operator*(Vector3 v) const;
    bool operator==(const Quaternion&) const = default;

    // Same rotation within a tolerance on the angle between them (q and -q are the same).
    static bool approximately(Quaternion a, Quaternion b, float degrees = 0.01f) {
        return angle(a, b) <= degrees;
    }
};

}  // namespace engine
