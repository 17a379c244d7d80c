#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Vector2.h"
#include "entities/hero/QOR_ArriveActionVo.h"

class QOR_BaseSkillVO;
class QOR_SkillListVO;
class ThingPlayer;
class UserPlayer;

// The flow of a player's battle control, shared by the hero's and the robots': the request gate,
// spacing and queueing, reach, approach by walking or rushing, the basic attack's combo, the
// local strike areas and the attack timing on the "default" frame timer. What differs (where
// skills come from, how a target is found, who moves, what the server is told) is left to the
// owner's control. Real time throughout. Main thread only.
class BattleFlow {
  public:
    static constexpr float BASE_RESET_TIME = 3;
    static constexpr std::int32_t MAX_JUMP_COUNT = 2;
    // Real seconds between two skill uses.
    static constexpr double kSendSpacing = 0.3;
    // Units within which a request without a target looks for one.
    static constexpr float kFindRange = 10;

    virtual ~BattleFlow();
    BattleFlow(const BattleFlow&) = delete;
    BattleFlow& operator=(const BattleFlow&) = delete;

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

    // Jump-skill uses since the owner last landed.
    std::int32_t jumpCount() const { return _jumpCount; }
    void clearJumpCount() { _jumpCount = 0; }
    std::int32_t attackStep() const { return _attack_step; }
    std::int32_t nextSkill() const { return _nextSkill; }
    // The skill of the last doAttack.
    std::int32_t curSkill = 0;
    bool isRunning = false;
    float lastTime = 0;
    float nextAttackTime = -1;

  protected:
    explicit BattleFlow(UserPlayer& owner);

    // The owner's entry of a skill; null when the owner has none.
    virtual std::shared_ptr<QOR_SkillListVO> skillEntry(std::int32_t id) const = 0;
    // The target of a request that is not cast on the owner; false drops the request.
    virtual bool chooseTarget(std::int64_t setTarget, bool isAuto, ThingPlayer*& target) = 0;
    // Whom the repeat of an approached attack aims at.
    virtual std::int64_t arriveTargetId(const ThingPlayer& target) const = 0;
    virtual void walkTo(ThingPlayer* target, ArriveAction action) = 0;
    virtual void rushTo(engine::Vector2 point, ArriveAction action) = 0;
    virtual engine::Vector2 jumpTargetPoint(float range) = 0;
    virtual std::int64_t attackerId() const = 0;
    // Around playing the attack: what the server and the cooldowns are told.
    virtual void beforePlay(const QOR_SkillListVO&, ThingPlayer*) {}
    virtual void afterPlay(QOR_SkillListVO&, float /*now*/) {}
    // An attack that keeps its owner in place.
    virtual void holdsInPlace() {}

  private:
    UserPlayer& _owner;
    std::int32_t _attack_step = 1;
    float _attackTime = -1;
    std::vector<std::int32_t> _attackTypes;
    std::int32_t _jumpCount = 0;
    float _lastSendTime = -1;
    std::int32_t _nextSkill = 0;
    engine::Delegate<void()> attackTimer_;
};
