/*
 * Builds, combines and reads back rotations held as unit quaternions. Angles come in and go out in
 * degrees and are radians only inside. Euler angles, axis and angle, or a pair of directions
 * become a quaternion, products chain them, and eulerAngles() returns to degrees. Input without a
 * usable direction or length falls back to the identity, so that no division by zero spreads.
 */
#include "engine/core/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// Brings an angle into [0, 360): -90 becomes 270 and 725 becomes 5.
float wrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0) wrapped += 360.0f;
    // fmod of a tiny negative can round up to exactly 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

Quaternion Quaternion::euler(Vector3 degrees) {
    Quaternion qx = angleAxis(degrees.x, Vector3::right());
    Quaternion qy = angleAxis(degrees.y, Vector3::up());
    Quaternion qz = angleAxis(degrees.z, Vector3::forward());
    // The rightmost factor acts first. eulerAngles() undoes exactly this order, so the two must
    // change together.
    return (qy * qx * qz).normalized();
}

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
    Vector3 unit = axis.normalized();
    if (unit == Vector3::zero()) return identity();
    // A quaternion stores half the angle: 90 degrees about up gives (0, 0.707, 0, 0.707).
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 r = Vector3::cross(up, f).normalized();
    // Up parallel to forward: any right angle will do.
    if (r == Vector3::zero())
        r = Vector3::cross(std::abs(f.y) < 0.9f ? Vector3::up() : Vector3::right(), f).normalized();
    // Already unit length, as f and r are perpendicular units. Forward is kept exactly and up
    // gives way.
    Vector3 u = Vector3::cross(f, r);
    // Rotation matrix with columns r, u, f, turned into a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times the component it finds from the root, picked to be well
    // away from zero. Looking along (0, 0, -1) gives a trace of -1 with m11 the largest, so s is 4
    // and the result is (0, 1, 0, 0).
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = dot(a, b);
    // q and -q are the same rotation; flipping one takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Here the angle is so small that dividing by its sine would lose precision, and a straight
    // blend is as good.
    if (d > 0.9995f) {
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t}
            .normalized();
    }
    float theta = std::acos(d);
    float sa = std::sin((1 - t) * theta) / std::sin(theta);
    float sb = std::sin(t * theta) / std::sin(theta);
    return Quaternion{a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb,
                      a.w * sa + b.w * sb}
        .normalized();
}

float Quaternion::angle(Quaternion a, Quaternion b) {
    // Rounding can push the dot product just above 1, where acos gives NaN.
    float d = std::min(std::abs(dot(a.normalized(), b.normalized())), 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    // The rotation matrix elements that the z-x-y order needs.
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m12 = 2 * (q.y * q.z - q.w * q.x);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    // This is the sine of the x angle, clamped because rounding may carry it past 1.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    // Near 90 degrees the cosine of x shrinks m02, m22, m10 and m11 towards zero, leaving atan2
    // only noise.
    if (std::abs(sx) < 0.99999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: y and z turn about the same axis, so z takes none of it.
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {wrapDegrees(ex * kRadToDeg), wrapDegrees(ey * kRadToDeg), wrapDegrees(ez * kRadToDeg)};
}

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-6f || !std::isfinite(m)) return identity();
    return {x / m, y / m, z / m, w / m};
}

// The product turns by o first, then by this one; swapping the factors generally gives another
// rotation.
Quaternion Quaternion::operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Rotates without building a matrix and expects unit length. With 90 degrees about up, (0, 0, 1)
// becomes (1, 0, 0).
Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::cross(u, v) * 2.0f;
    return v + t * w + Vector3::cross(u, t);
}

}  // namespace engine
