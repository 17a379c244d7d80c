/*
 * Blends, rounds and steps tween values component by component, except that the next incremental
 * rotation is composed by quaternion products.
 */
#include "engine/motion/TweenMath.h"

#include <cmath>

namespace engine {

Color TweenMath::lerp(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

Quaternion TweenMath::lerp(Quaternion a, Quaternion b, float t) {
    // A quaternion and its negation are the same rotation; when the dot product is negative, the
    // negated b lies nearer to a.
    if (Quaternion::dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), lerp(a.w, b.w, t)}
        .normalized();
}

float TweenMath::snap(float v) {
    return std::round(v);
}
Vector2 TweenMath::snap(Vector2 v) {
    return {snap(v.x), snap(v.y)};
}
Vector3 TweenMath::snap(Vector3 v) {
    return {snap(v.x), snap(v.y), snap(v.z)};
}

Color TweenMath::nextEnd(Color start, Color end) {
    return {2 * end.r - start.r, 2 * end.g - start.g, 2 * end.b - start.b, 2 * end.a - start.a};
}

Quaternion TweenMath::nextEnd(Quaternion start, Quaternion end) {
    // Applies the turn from start to end once more: 0 then 30 degrees about one axis gives 60.
    return (end * start.inverse()) * end;
}

}  // namespace engine
