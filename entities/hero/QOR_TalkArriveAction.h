#pragma once

#include <cstdint>

#include "entities/hero/QOR_ArriveActionVo.h"

// Ends a walk to an NPC; the talk itself is the scripts' business.
class QOR_TalkArriveAction : public QOR_ArriveActionVo {
  public:
    static constexpr float kTalkRange = 2.2f;

    explicit QOR_TalkArriveAction(std::int64_t npcId);

    using QOR_ArriveActionVo::exce;
    void exce(RolePlayer& actor) override;
    void showNpcTalk() {}

    std::int64_t targetId = 0;
};
