#pragma once

#include <memory>

class ClientPlayer;
class RolePlayer;

// A command that rides along with a movement of the hero or a robot and runs once when that
// movement ends. Actions chain through next; each decides whether the chain goes on. The
// mover clears its pending action before it runs one, so an action that starts a new movement
// installs its own successor.
class QOR_ArriveActionVo {
  public:
    virtual ~QOR_ArriveActionVo() = default;

    // Stops the automatic walk with its target cleared.
    virtual void exce(RolePlayer& actor);
    virtual void exce(ClientPlayer&) {}

    std::shared_ptr<QOR_ArriveActionVo> next;
    // A walk carrying this action ends once the mover is within range of its last point; 0 runs
    // it to that point.
    float range = 0;
};

using ArriveAction = std::shared_ptr<QOR_ArriveActionVo>;
