#pragma once

#include <cmath>

namespace engine {

// A 2D vector of floats; on the map its y is the z of the 3D position.
struct Vector2 {
    float x = 0;
    float y = 0;

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // The unit vector, or zero for a vector of length 1e-5 or less.
    Vector2 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    static float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2, Vector2) = default;
};

}  // namespace engine
