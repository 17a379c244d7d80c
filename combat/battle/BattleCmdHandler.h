#pragma once

#include <cstdint>
#include <optional>

// Receives the server's battle commands, each decoded whole into its record. Every operation
// does nothing here; the handlers that apply the results to the entities override them.
class BattleCmdHandler {
  public:
    // The chained hit that some strikes and effects carry.
    struct Chain {
        std::uint32_t skillId = 0;
        std::uint32_t index = 0;
    };
    struct LaunchSkill {
        std::int64_t attackerId = 0;
        std::int32_t skillId = 0;
        std::uint8_t step = 0;
        std::uint16_t level = 0;
        // World units to add to the attacker's position; they travel unscaled.
        std::int32_t dx = 0;
        std::int32_t dy = 0;
    };
    struct LaunchTargetSkill {
        std::int64_t attackerId = 0;
        std::int32_t skillId = 0;
        std::uint8_t step = 0;
        std::uint16_t level = 0;
        std::int64_t targetId = 0;
    };
    // Adds or removes one BattleState value.
    struct BattleStateChange {
        std::int64_t entityId = 0;
        std::uint8_t state = 0;
    };
    struct Struck {
        std::int64_t entityId = 0;
        std::int64_t attackerId = 0;
        std::int32_t hp = 0;
        std::int32_t maxHp = 0;
        std::int32_t damage = 0;
        bool critical = false;
        std::optional<Chain> chain;
    };
    struct SyncHp {
        std::int64_t entityId = 0;
        std::int32_t hp = 0;
        std::int32_t maxHp = 0;
    };
    struct SkillEffect {
        std::int64_t entityId = 0;
        std::int64_t attackerId = 0;
        bool dodged = false;
        std::optional<Chain> chain;
    };
    struct Die {
        std::int64_t entityId = 0;
        std::int64_t killerId = 0;
    };
    struct BuffEvent {
        std::int64_t entityId = 0;
        // Meant for the scripts only.
        std::uint32_t buffValue = 0;
        std::uint32_t buffId = 0;
        // 1 adds, 2 removes, anything else changes no list.
        std::uint8_t operation = 0;
        std::int32_t lastTick = 0;
    };
    // Positions in world units.
    struct Revived {
        std::int64_t entityId = 0;
        float x = 0;
        float y = 0;
    };
    struct RecoverHp {
        std::int64_t entityId = 0;
        std::int32_t amount = 0;
        std::int32_t recoveryType = 0;
    };
    struct JumpTo {
        std::int64_t entityId = 0;
        float endX = 0;
        float endY = 0;
        std::int32_t jumpSpeed = 0;
        std::int32_t jumpAcc = 0;
        std::int32_t action = 0;
    };
    struct RushTo {
        std::int64_t entityId = 0;
        float endX = 0;
        float endY = 0;
        std::uint8_t dartType = 0;
    };

    virtual ~BattleCmdHandler() = default;

    virtual void onActorLaunchSkill(const LaunchSkill&) {}
    virtual void onAddBattleState(const BattleStateChange&) {}
    virtual void onRemoveBattleState(const BattleStateChange&) {}
    virtual void onActorStruck(const Struck&) {}
    virtual void onActorRecoverHp(const SyncHp&) {}
    virtual void onSkillEffect(const SkillEffect&) {}
    virtual void onActorDied(const Die&) {}
    virtual void onBuffEventSync(const BuffEvent&) {}
    virtual void onActorRevived(const Revived&) {}
    virtual void onActorLaunchTargetSkill(const LaunchTargetSkill&) {}
    virtual void onRecoverHP(const RecoverHp&) {}
    virtual void onActorJumpTo(const JumpTo&) {}
    virtual void onActorRushTo(const RushTo&) {}
};
