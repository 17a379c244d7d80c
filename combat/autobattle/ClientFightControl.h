#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "combat/battle/BattleFlow.h"

class ClientPlayer;

// A robot's battle control: the hero's flow over the robot's own small table of skills, with the
// nearest monster as the default target. It tells the server nothing and keeps no cooldowns; the
// robot plays its attacks locally and moves itself. Main thread only.
class ClientFightControl : public BattleFlow {
  public:
    explicit ClientFightControl(ClientPlayer& player);

    // Level 1, no uses, position 0; replaces an entry of the same id.
    void addSkillData(std::int32_t skillid);

    std::unordered_map<std::int32_t, std::shared_ptr<QOR_SkillListVO>> skillData;

  protected:
    std::shared_ptr<QOR_SkillListVO> skillEntry(std::int32_t id) const override;
    bool chooseTarget(std::int64_t setTarget, bool isAuto, ThingPlayer*& target) override;
    std::int64_t arriveTargetId(const ThingPlayer& target) const override;
    void walkTo(ThingPlayer* target, ArriveAction action) override;
    void rushTo(engine::Vector2 point, ArriveAction action) override;
    engine::Vector2 jumpTargetPoint(float range) override;
    std::int64_t attackerId() const override;

  private:
    ClientPlayer& _player;
};
