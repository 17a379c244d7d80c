/*
 * Value arithmetic for points and directions in space, with y up and z forward. The products,
 * dot() and cross(), carry the geometry: lengths, distances and normalized() are built on dot(),
 * while cross() finds perpendiculars. Operators return new values, and only the compound ones
 * change their left side.
 */
#pragma once

#include <cmath>

namespace engine {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    // z may be left out, so a flat point lies at z = 0.
    constexpr Vector3(float x, float y, float z = 0) : x(x), y(y), z(z) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    // Exact comparison; approximately() is the one that tolerates rounding.
    constexpr bool operator==(const Vector3&) const = default;

    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order matters: cross(up, forward) is right, and swapping them gives left. Parallel
    // vectors give zero.
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Component-wise product.
    static constexpr Vector3 scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    // t is not clamped, so values outside 0 to 1 run past the ends.
    static constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }

    constexpr float sqrMagnitude() const { return dot(*this, *this); }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Zero for vectors too short to have a direction.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    // Equal within a small distance, as positions compare after arithmetic.
    static bool approximately(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
        // Squaring the tolerance spares a square root; with the default, points 0.0001 apart are
        // about the limit.
        return (a - b).sqrMagnitude() <= tolerance * tolerance;
    }
};

constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

}  // namespace engine
