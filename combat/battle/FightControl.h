#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/battle/BattleCmdHandler.h"
#include "combat/battle/BattleFlow.h"
#include "combat/battle/C2SBattleCMD.h"
#include "engine/core/Vector2.h"
#include "net/ByteBuffer.h"

class QOR_SkillListVO;
class RolePlayer;
class ThingPlayer;

// The hero's battle control over the shared flow, and the battle commands in both directions:
// the four requests to the server as raw packets (protocol id 3) and the decoding of the
// server's battle packets (protocol id 12) into calls of the installed handler, by default the
// one that applies them to the entities. Main thread only.
class FightControl : public BattleFlow {
  public:
    // The hero's own control.
    explicit FightControl(RolePlayer& player);

    // What a skill attack aims at: the target's data position (world units) and its id.
    struct AttackTarget {
        engine::Vector2 position;
        std::int64_t roleId = 0;
    };

    // One raw packet: the command, the payload's length as 16 bits, the payload.
    static void SendBattleCMD(C2SBattleCMD cmd, const ByteBuffer& buffer);
    // The direction is the normalised way from the attacker to the target; without a target it
    // is the attacker's facing in degrees.
    static void reqSkillAttack(engine::Vector2 attackerPosition, float facingDegrees,
                               std::int32_t skillId, std::uint8_t idx, const AttackTarget* target);
    static void reqJumpTo(float endX, float endY, std::int32_t jumpSpeed, std::int32_t jumpAcc,
                          std::int32_t action);
    static void reqRushTo(float endX, float endY, std::int32_t dartType);
    static void reqFightState(std::int32_t state);
    // The same from the entities: the direction runs between the records' positions, without a
    // target along the attacker's facing; the player of the other three is not written.
    static void reqSkillAttack(ThingPlayer& attack, std::int32_t skillId, std::uint8_t idx,
                               ThingPlayer* target);
    static void reqJumpTo(ThingPlayer& player, float endX, float endY, std::int32_t jumpSpeed,
                          std::int32_t jumpAcc, std::int32_t action);
    static void reqRushTo(ThingPlayer& player, float endX, float endY, std::int32_t dartType);
    static void reqFightState(ThingPlayer& player, std::int32_t state);

    // Takes the packet positioned at its command byte. Unknown and ignored commands do nothing;
    // a command shorter than its fields is dropped with a log line.
    static void OnBattleCmd(ByteBuffer& buffer);

    // Null puts back the handlers that apply the results to the entities.
    static void setBattleCmdHandler(std::unique_ptr<BattleCmdHandler> handler);
    static BattleCmdHandler& battleCmdHandler();

    // Wire forms: positions as world units x 100 and direction components as hundredths
    // between -100 and 100, truncated toward zero; NaN and out-of-range values saturate.
    static std::int32_t wirePosition(float units);
    static std::uint8_t wireDirection(float component);

    RolePlayer& player() const { return _player; }

  protected:
    // The hero's learned skills, the automatic battle's target search, the selection as the
    // repeat's target, the battle commands, the cooldowns and the auto-walk target.
    std::shared_ptr<QOR_SkillListVO> skillEntry(std::int32_t id) const override;
    bool chooseTarget(std::int64_t setTarget, bool isAuto, ThingPlayer*& target) override;
    std::int64_t arriveTargetId(const ThingPlayer& target) const override;
    void walkTo(ThingPlayer* target, ArriveAction action) override;
    void rushTo(engine::Vector2 point, ArriveAction action) override;
    engine::Vector2 jumpTargetPoint(float range) override;
    std::int64_t attackerId() const override;
    void beforePlay(const QOR_SkillListVO& skillData, ThingPlayer* target) override;
    void afterPlay(QOR_SkillListVO& skillData, float now) override;
    void holdsInPlace() override;

  private:
    RolePlayer& _player;
};
