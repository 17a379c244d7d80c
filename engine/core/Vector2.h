/*
 * Plain value arithmetic for points and directions in a plane. Operators return new values, and
 * the compound ones are built on them. Lengths and distances all rest on dot().
 */
#pragma once

#include <cmath>
#include <string>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    // Compares exactly, so values that differ by rounding are unequal.
    constexpr bool operator==(const Vector2&) const = default;

    static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    // t is not clamped: from 0 to 10, a t of 1.5 gives 15.
    static constexpr Vector2 lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }

    // Avoids the square root, which is enough for comparing lengths.
    constexpr float sqrMagnitude() const { return dot(*this, *this); }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        float m = magnitude();
        // Shorter vectors become zero instead of being divided by almost nothing.
        return m > 1e-5f ? *this / m : zero();
    }
    // "(x, y)" with one decimal, as logs and test messages show points.
    std::string toString() const;
};

constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

}  // namespace engine
