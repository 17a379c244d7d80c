#pragma once

#include <cmath>
#include <string>

// A 2D point or vector (map pixels or world units). Deliberately small and local to the world code
// so it can give way to the engine's vector type later.
struct Vec2 {
    float x = 0;
    float y = 0;

    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }

    // Points closer than 1e-5 are the same point.
    bool operator==(Vec2 o) const {
        float dx = x - o.x;
        float dy = y - o.y;
        return dx * dx + dy * dy < 1e-10f;
    }

    float magnitude() const { return std::sqrt(x * x + y * y); }
    Vec2 normalized() const;
    std::string toString() const;
};
