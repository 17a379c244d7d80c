#pragma once

#include <cstdint>

#include "entities/hero/QOR_ArriveActionVo.h"

// Walks the hero to where an entity stands now, with next as the walk's action.
class QOR_MoveToNpcAction : public QOR_ArriveActionVo {
  public:
    QOR_MoveToNpcAction(std::int64_t npcId, ArriveAction nextAction);

    using QOR_ArriveActionVo::exce;
    void exce(RolePlayer& actor) override;

    std::int64_t targetId = 0;
};
