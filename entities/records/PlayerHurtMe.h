#pragma once

#include <cstdint>

// A player who hit the hero, and when (real time since start-up).
class PlayerHurtMe {
  public:
    static constexpr double kMemorySeconds = 1000;

    bool isTimeOut() const;

    std::int64_t targetId = 0;
    float time = 0;
};
