#pragma once

#include <cstdint>

#include "entities/hero/QOR_ArriveActionVo.h"

// Ends a walk across scenes by starting the automatic battle on a monster kind.
class QOR_HookMonsterAction : public QOR_ArriveActionVo {
  public:
    // monsterId 0 hunts any monster.
    QOR_HookMonsterAction(std::int64_t monsterId, std::int32_t dailytaskType)
        : dailytask(dailytaskType), targetId(monsterId) {}

    using QOR_ArriveActionVo::exce;
    void exce(RolePlayer& actor) override;

    std::int32_t dailytask = 0;
    std::int64_t targetId = 0;
};
