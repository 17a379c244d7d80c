/*
 * Checks easing curves as plain functions of progress, with no object, clock or tween involved. A
 * table pins known values, a sweep checks both ends of the curves, and a last test looks for
 * overshoot. They call one static function and share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "engine/motion/Easing.h"

using engine::Ease;
using engine::Easing;

namespace {

struct EaseCase {
    Ease ease;
    float at;
    float expected;
};

}  // namespace

TEST(EasingTest, KnownPointsOfEachFamily) {
    // InExpo gives 2^(10 * (0.5 - 1)) = 2^-5 = 0.03125, and InCirc gives 1 - sqrt(1 - 0.36) = 0.2.
    const EaseCase cases[] = {
        {Ease::Linear, 0.3f, 0.3f},        {Ease::InSine, 0.5f, 0.29289f},
        {Ease::OutSine, 0.5f, 0.70711f},   {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},   {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::InCirc, 0.6f, 0.2f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBounce, 1 / 2.75f, 1.0f},
        {Ease::InBounce, 0.5f, 0.234375f}, {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Easing::evaluate(c.ease, c.at), c.expected, 1e-4f)
            << "ease " << static_cast<int>(c.ease) << " at " << c.at;
    }
}

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Relies on InOutBounce having the highest value and on no gaps below it; an ease numbered
    // after it would go unchecked.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto ease = static_cast<Ease>(i);
        EXPECT_NEAR(Easing::evaluate(ease, 0), 0, 1e-4f) << i;
        EXPECT_NEAR(Easing::evaluate(ease, 1), 1, 1e-4f) << i;
    }
}

TEST(EasingTest, BackAndElasticOvershoot) {
    EXPECT_GT(Easing::evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(Easing::evaluate(Ease::InBack, 0.2f), 0.0f);
    float highest = 0;
    for (float t = 0; t <= 1; t += 0.01f) {
        highest = std::max(highest, Easing::evaluate(Ease::OutElastic, t));
    }
    EXPECT_GT(highest, 1.0f);
}
