#pragma once

#include <cstdint>
#include <memory>

#include "combat/battle/BattleCmdHandler.h"

class AnimalPlayer;
class QOR_AttackVO;

// Applies the server's battle results to the entities: launches, strikes, HP, dodges, deaths,
// buffs, revivals, battle states, recoveries, jumps and rushes of others, and tells the scripts
// what concerns the hero. A command for an entity that is missing or of the wrong class is
// dropped, except for the hero's HP and death events and the position of an actor described
// but not yet created. Main thread only.
class BattleResultHandler : public BattleCmdHandler {
  public:
    // The only skills of the hero whose server echo is played: the hero shows its other skills
    // when it asks for them.
    static constexpr std::int32_t kEchoedSkillType = 201;

    // Plays a launch the server reported.
    static void doLaunchSkill(AnimalPlayer& attacker, const std::shared_ptr<QOR_AttackVO>& vo);
    // "PLAYER_ON_HP_CHANGE" with the hero's own record's hp and maxHp.
    static void onPlayerHpChanged();

    void onActorLaunchSkill(const LaunchSkill& cmd) override;
    void onAddBattleState(const BattleStateChange& cmd) override;
    void onRemoveBattleState(const BattleStateChange& cmd) override;
    void onActorStruck(const Struck& cmd) override;
    void onActorRecoverHp(const SyncHp& cmd) override;
    void onSkillEffect(const SkillEffect& cmd) override;
    void onActorDied(const Die& cmd) override;
    void onBuffEventSync(const BuffEvent& cmd) override;
    void onActorRevived(const Revived& cmd) override;
    void onActorLaunchTargetSkill(const LaunchTargetSkill& cmd) override;
    void onRecoverHP(const RecoverHp& cmd) override;
    void onActorJumpTo(const JumpTo& cmd) override;
    void onActorRushTo(const RushTo& cmd) override;
};
