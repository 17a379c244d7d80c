#pragma once

#include <memory>

#include "engine/core/Vector2.h"
#include "entities/living/Follower.h"

// The magic item: it hovers at a fixed height and circles its master, pausing 5 to 7 s between
// turns of half a turn to one and a half turns, and eases after its master when it moves. It
// has no head container and shows no attack.
class FaQiObject : public Follower {
  public:
    static constexpr float RANGE_SPEED = 0.02f;
    static constexpr float RATE = 0.1f;
    static constexpr float kFullTurn = 6.28f;
    static constexpr int kPauseMinSeconds = 5;
    static constexpr int kPauseMaxSeconds = 7;

    void frameScript() override;
    void initData(std::shared_ptr<ThingData> value) override;
    void initHeadContainer() override {}
    void attack(const std::shared_ptr<QOR_AttackVO>&) override {}

    // Eases one tenth of the way towards the point.
    void moveToPoint(engine::Vector2 tp);
    void genNextTime();

    // Still to turn in the running turn; 0 or less while pausing.
    float _addAn = 0;
    // The angle on the orbit, in [0, 6.28).
    float _curAn = 0;
    // Game time at which the next turn starts; -1 while turning.
    double _standStateTime = 0;
    float _rang = 0;
    float _height = 0;
};
