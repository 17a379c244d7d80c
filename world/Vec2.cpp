/*
 * Normalizes and prints 2D vectors.
 */
#include "world/Vec2.h"

#include <cstdio>

Vec2 Vec2::normalized() const {
    float length = magnitude();
    // Avoids dividing by a length at or near zero.
    if (length <= 1e-5f) return {};
    return {x / length, y / length};
}

std::string Vec2::toString() const {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", x, y);
    return text;
}
