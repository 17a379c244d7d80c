#pragma once

#include "engine/core/Color.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

// Blending, snapping and loop stepping of the value kinds that tweens animate. Blends are not
// clamped: back and elastic eases overshoot.
class TweenMath {
  public:
    static float lerp(float a, float b, float t) { return a + (b - a) * t; }
    static Vector2 lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Color lerp(Color a, Color b, float t);
    // Normalised blend along the shorter arc.
    static Quaternion lerp(Quaternion a, Quaternion b, float t);

    // Whole numbers (colours and rotations are left as they are).
    static float snap(float v);
    static Vector2 snap(Vector2 v);
    static Vector3 snap(Vector3 v);
    static Color snap(Color v) { return v; }
    static Quaternion snap(Quaternion v) { return v; }

    // The end of the next incremental loop: one more change of the same size.
    template <typename T>
    static T nextEnd(T start, T end) {
        return end + (end - start);
    }
    static Color nextEnd(Color start, Color end);
    static Quaternion nextEnd(Quaternion start, Quaternion end);
};

}  // namespace engine
