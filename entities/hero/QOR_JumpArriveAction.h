#pragma once

#include <cstdint>

#include "entities/hero/QOR_ArriveActionVo.h"

// Jumps over to a landing point; next becomes the jump's action and runs on landing.
class QOR_JumpArriveAction : public QOR_ArriveActionVo {
  public:
    // The speed and acceleration come from the common configuration.
    QOR_JumpArriveAction(float x, float y, std::int32_t jumpIndex, ArriveAction nextAction,
                         bool sendToServer);

    void exce(RolePlayer& actor) override;
    void exce(ClientPlayer& actor) override;

    std::int32_t index = 0;
    float jumpAcc = 1.1f;
    float jumpSpeed = 4;
    float posX = 0;
    float posY = 0;
    bool toServer = false;
};
