#pragma once

#include <cstdint>
#include <memory>

#include "entities/hero/QOR_ArriveActionVo.h"

class QOR_SkillListVO;

// Uses a skill on the target the walk led to, when it is still there.
class QOR_FightArriveAction : public QOR_ArriveActionVo {
  public:
    // The creator sets the skill and the range.
    explicit QOR_FightArriveAction(std::int64_t target) : targetId(target) {}

    using QOR_ArriveActionVo::exce;
    void exce(RolePlayer& actor) override;

    std::shared_ptr<QOR_SkillListVO> skill;
    std::int64_t targetId = 0;
};
