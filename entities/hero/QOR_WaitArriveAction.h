#pragma once

#include "entities/hero/QOR_ArriveActionVo.h"

// Runs next at once with the same hero; waits at an exit for the portal to move it first.
class QOR_WaitArriveAction : public QOR_ArriveActionVo {
  public:
    explicit QOR_WaitArriveAction(ArriveAction nextAction);

    using QOR_ArriveActionVo::exce;
    void exce(RolePlayer& actor) override;
};
