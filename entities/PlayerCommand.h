#pragma once

#include "engine/facade/Command.h"

// The command of the player notifications; only "PLAYER_STOP" does anything.
class PlayerCommand : public engine::Command {
  public:
    void execute(const engine::Notification& notification) override;
};
