/*
 * Computes ease curves from one in-curve per family: evaluate splits the enum value into family
 * and variant, then mirrors or halves the in-curve to get the out and in-out forms. It keeps no
 * state and doesn't clamp t.
 */
#include "engine/motion/Easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

// Four parabola pieces that meet at height 1; the later ones dip to 0.75, 0.9375 and 0.984375.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float inElastic(float t) {
    // Pinned because the formula gives about -0.0005 at 0.
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}

float inExpo(float t) {
    // The power alone would start at 2^-10, about 0.001, instead of 0.
    return t <= 0 ? 0.0f : std::pow(2.0f, 10 * t - 10);
}

// The in-curve of each family; out and in-out are built from it.
float inCurve(Ease family, float t) {
    switch (family) {
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::InQuad:
            return t * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::InExpo:
            return inExpo(t);
        case Ease::InCirc:
            return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
        case Ease::InBack:
            // Negative until t passes kBack / (kBack + 1), about 0.63.
            return t * t * ((kBack + 1) * t - kBack);
        case Ease::InElastic:
            return inElastic(t);
        case Ease::InBounce:
            return 1 - outBounce(1 - t);
        default:
            return t;
    }
}

}  // namespace

float Easing::evaluate(Ease ease, float t) {
    if (ease == Ease::Linear) return t;
    // Within a family the order is in, out, in-out.
    int index = static_cast<int>(ease) - 1;
    // OutCubic is 8, so index 7: family 7 is InCubic and 7 % 3 = 1 selects out. New families must
    // keep to groups of three.
    auto family = static_cast<Ease>(index / 3 * 3 + 1);
    switch (index % 3) {
        case 0:
            return inCurve(family, t);
        case 1:
            return 1 - inCurve(family, 1 - t);
        default:
            // Two half-size copies meeting at 0.5; InOutQuad at 0.75 gives 1 - 0.25 / 2 = 0.875.
            return t < 0.5f ? inCurve(family, 2 * t) / 2 : 1 - inCurve(family, 2 - 2 * t) / 2;
    }
}

}  // namespace engine
