/*
 * Describes a rectangle by corner and size and derives its far edges on demand.
 */
#pragma once

#include "engine/core/Vector2.h"

namespace engine {

// An axis-aligned rectangle from its minimum corner and size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : x(x), y(y), width(width), height(height) {}

    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // The far edges are excluded, so of two rectangles sharing an edge only one contains a point
    // on it.
    constexpr bool contains(Vector2 p) const {
        return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax();
    }
    // Rectangles that merely touch do not overlap.
    constexpr bool overlaps(const Rect& o) const {
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
