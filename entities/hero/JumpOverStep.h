#pragma once

#include <cstdint>

#include "engine/core/Vector2.h"

class ThingPlayer;

// The chained map jump plays steps 4, 5 and 6 of the jump skill while jumps follow each other
// quickly; once the last step's action time and a second have passed it starts again at 4.
// Both the hero and the robots keep a step and the real time of their last chained jump.
class JumpOverStep {
  public:
    static constexpr std::int32_t kFirst = 4;
    static constexpr std::int32_t kLast = 6;

    // The step to play now; the next one follows and the time is stamped.
    static std::int32_t advance(std::int32_t& step, float& timer);
    // Back to the first step after a pause.
    static void check(std::int32_t& step, float& timer);
    // Where a jump of the jump skill over rang units ahead of the jumper lands.
    static engine::Vector2 targetPoint(const ThingPlayer& jumper, float rang);
};
