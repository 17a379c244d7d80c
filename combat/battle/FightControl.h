#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/battle/BattleCmdHandler.h"
#include "combat/battle/C2SBattleCMD.h"
#include "engine/core/Delegate.h"
#include "engine/core/Vector2.h"
#include "net/ByteBuffer.h"

class QOR_AttackVO;
class QOR_BaseSkillVO;
class QOR_SkillListVO;
class RolePlayer;
class ThingPlayer;

// The hero's battle control: every skill request of the hero is checked and spaced here, finds
// or approaches its target, strikes area targets locally, steps the base skill's combo, goes to
// the server as a skill attack and keeps the attack timing on the "default" frame timer. The
// static part holds the battle commands in both directions: the four requests to the server as
// raw packets (protocol id 3) and the decoding of the server's battle packets (protocol id 12)
// into calls of the installed handler, by default the one that applies them to the entities.
// Real time throughout; only the career skills' common cooldown is stamped in game time. Main
// thread only.
class FightControl {
  public:
    // Seconds within which base-skill attacks go on with the combo.
    static constexpr float BASE_RESET_TIME = 3;
    // Real seconds between two skill uses that reach the attack.
    static constexpr float kSendSpacing = 0.3f;
    // Units around the hero within which a request without a target looks for one.
    static constexpr float kFindRange = 10;

    using Ids = std::vector<std::int64_t>;
    using Kinds = std::vector<std::int32_t>;
    using SkillEntry = std::shared_ptr<QOR_SkillListVO>;

    // The hero's own control.
    explicit FightControl(RolePlayer& player);
    ~FightControl();
    FightControl(const FightControl&) = delete;
    FightControl& operator=(const FightControl&) = delete;

    // The public request; setTarget 0 lets the control find one. Refused requests are dropped.
    void useSkill(std::int32_t id, std::int64_t setTarget, bool isAuto, bool findWhenOutRange);
    void _useSkill(std::int32_t id, std::int64_t setTarget, bool isAuto, bool findWhenOutRange);
    void doAttack(std::int32_t id, const SkillEntry& vo, ThingPlayer* target, bool isAuto,
                  bool findWhenOutRange);
    // isRush has no effect.
    void actSkill(const SkillEntry& skillData, engine::Vector2 startPoint, ThingPlayer* target,
                  bool isAuto, bool isRush);
    void setAttackTime(float value, std::int32_t skillId, std::int32_t step);
    void onAttackTimer();
    // Uses the queued skill, else the hero goes back to idle.
    void endAction();
    // Only while the hero stands, walks or rushes.
    void cancelFight();
    void clearJumpCount() { _jumpCount = 0; }
    void clearNextSkill() { _nextSkill = 0; }
    bool canUseSkill() const { return true; }
    bool isFighting() const;
    bool canNextAttack() const;
    const Kinds& attackTypes() const { return _attackTypes; }

    std::int32_t attackStep() const { return _attack_step; }
    std::int32_t jumpCount() const { return _jumpCount; }
    std::int32_t nextSkill() const { return _nextSkill; }
    float attackTime() const { return _attackTime; }
    float lastSendTime() const { return _lastSendTime; }
    bool isRunning() const { return _isRunning; }
    float lastTime() const { return _lastTime; }
    float nextAttackTime() const { return _nextAttackTime; }

    // The local strike searches over the registry's living entities of the kinds in incl that
    // the automatic battle's target test accepts; at least one id once any is struck.
    static Ids getAttacksByRange(engine::Vector2 target, float dis, std::int32_t maxNum,
                                 bool isAuto, const Kinds& incl);
    // angle is the half-angle in degrees.
    static Ids getAttacksByFan(engine::Vector2 curPoint, std::int32_t dir, float dis, float angle,
                               std::int32_t maxNum, bool isAuto, const Kinds& incl);
    // A band height wide along the player's facing, reaching width ahead and without limit
    // behind.
    static Ids getAttacksByLine(const ThingPlayer& player, float width, float height,
                                std::int32_t maxNum, bool isAuto, const Kinds& incl);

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
    // The same from the entities' data positions and the attacker's facing.
    static void reqSkillAttack(const ThingPlayer& attack, std::int32_t skillId, std::uint8_t idx,
                               const ThingPlayer* target);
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

  private:
    // The steps of one request, in the order the flow runs them.
    bool requestAllowed(std::int32_t id) const;
    bool attackRunning() const;
    // The combo step of the next base-skill attack.
    void stepCombo(std::int32_t maxStep);
    float attackAngleDegrees(engine::Vector2 startPoint, const ThingPlayer* target) const;
    engine::Vector2 targetPointFor(QOR_BaseSkillVO& skill, engine::Vector2 startPoint,
                                   const ThingPlayer* target, float angleDegrees);
    Ids strikeList(QOR_BaseSkillVO& skill, engine::Vector2 startPoint, const ThingPlayer* target,
                   engine::Vector2 targetPoint, bool isAuto);
    void approach(const SkillEntry& vo, ThingPlayer& target, float reach);
    void stampCooldown(QOR_SkillListVO& entry);
    void backToIdle();
    bool heroInAir() const;

    std::int32_t _attack_step = 1;
    float _attackTime = -1;
    Kinds _attackTypes;
    std::int32_t _jumpCount = 0;
    float _lastSendTime = -1;
    std::int32_t _nextSkill = 0;
    RolePlayer& _player;
    bool _isRunning = false;
    float _lastTime = 0;
    float _nextAttackTime = -1;
    engine::Delegate<void()> attackTimer_;
};
