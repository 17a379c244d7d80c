#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/battle/BattleCmdHandler.h"
#include "combat/battle/C2SBattleCMD.h"
#include "engine/core/Delegate.h"
#include "engine/core/Vector2.h"
#include "net/ByteBuffer.h"

class QOR_SkillListVO;
class RolePlayer;
class ThingPlayer;

// The battle commands in both directions: the four requests to the server as raw packets
// (protocol id 3) and the decoding of the server's battle packets (protocol id 12) into calls of
// the installed handler, by default the one that applies them to the entities. Main thread only.
class FightControl {
  public:
    static constexpr float BASE_RESET_TIME = 3;
    static constexpr std::int32_t MAX_JUMP_COUNT = 2;
    // Real seconds between two skill uses.
    static constexpr double kSendSpacing = 0.3;

    // The hero's own control.
    explicit FightControl(RolePlayer& player);
    ~FightControl();
    FightControl(const FightControl&) = delete;
    FightControl& operator=(const FightControl&) = delete;

    // A skill request: checked, spaced, queued behind a running attack, aimed and, out of
    // reach, approached by walking or rushing with an action that repeats it on arrival.
    void useSkill(std::int32_t id, std::int64_t setTarget, bool isAuto, bool findWhenOutRange);
    void _useSkill(std::int32_t id, std::int64_t setTarget, bool isAuto, bool findWhenOutRange);
    void doAttack(std::int32_t id, const std::shared_ptr<QOR_SkillListVO>& vo, ThingPlayer* target,
                  bool isAuto, bool findWhenOutRange);
    void actSkill(const std::shared_ptr<QOR_SkillListVO>& skillData, engine::Vector2 startPoint,
                  ThingPlayer* target, bool isAuto, bool isRush);
    void setAttackTime(float value, std::int32_t skillId, std::int32_t step);
    void onAttackTimer();
    void endAction();
    void cancelFight();
    void clearNextSkill() { _nextSkill = 0; }
    bool canUseSkill() const { return true; }
    bool isFighting() const;
    bool canNextAttack() const;
    const std::vector<std::int32_t>& attackTypes() const { return _attackTypes; }

    // Struck ids, in the registry's order, up to maxNum (at least one).
    static std::vector<std::int64_t> getAttacksByRange(engine::Vector2 target, float dis,
                                                       std::int32_t maxNum, bool isAuto,
                                                       const std::vector<std::int32_t>& incl);
    static std::vector<std::int64_t> getAttacksByFan(engine::Vector2 curPoint, std::int32_t dir,
                                                     float dis, float angle, std::int32_t maxNum,
                                                     bool isAuto,
                                                     const std::vector<std::int32_t>& incl);
    static std::vector<std::int64_t> getAttacksByLine(const ThingPlayer& player, float width,
                                                      float height, std::int32_t maxNum,
                                                      bool isAuto,
                                                      const std::vector<std::int32_t>& incl);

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
    // Jump-skill uses since the hero last landed.
    std::int32_t jumpCount() const { return _jumpCount; }
    void clearJumpCount() { _jumpCount = 0; }

    std::int32_t attackStep() const { return _attack_step; }
    std::int32_t nextSkill() const { return _nextSkill; }
    bool isRunning = false;
    float lastTime = 0;
    float nextAttackTime = -1;

  private:
    RolePlayer& _player;
    std::int32_t _attack_step = 1;
    float _attackTime = -1;
    std::vector<std::int32_t> _attackTypes;
    std::int32_t _jumpCount = 0;
    float _lastSendTime = -1;
    std::int32_t _nextSkill = 0;
    engine::Delegate<void()> attackTimer_;
};
