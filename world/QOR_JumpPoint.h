#pragma once

#include <cstdint>
#include <string>

// A jump point of the current map: where the jump starts and lands, and the areas of both ends.
class QOR_JumpPoint {
  public:
    // How near the hero must stand to count as at the jump point.
    static constexpr float kRadius = 0.8f;

    // The key as an integer, the identifier the hero's jump sends; 0 for a key that is not one.
    std::int32_t id() const;

    std::int32_t from = 0;
    std::int32_t jumpTo = 0;
    std::string key;
    float posX = 0;
    float posY = 0;
    float r = kRadius;
    float r_square = kRadius * kRadius;
    float targetX = 0;
    float targetY = 0;
};
