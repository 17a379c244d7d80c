#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Vector2.h"
#include "entities/hero/QOR_ArriveActionVo.h"
#include "entities/hero/QOR_BlockPlayerMove.h"
#include "entities/player/UserPlayer.h"

class QOR_SkillListVO;
class ThingPlayer;

// What the hero and the client-side robots share, written once: the pending arrive action, the
// walk across the map's areas, the look-ahead along a walk, the chained map jump and the jump
// skill's landing point, the rush of a battle control's approach, collecting and the rule that
// turns map states into mount changes. Each brings its own mount change, its own basic attack
// and what it does where the hero talks to the server. Main thread only.
class HeroBase : public UserPlayer {
  public:
    static constexpr engine::Vector2 kNoPoint{-1, -1};
    // Real seconds the stop command keeps click-to-move and the joystick waiting.
    static constexpr double kStopMoveLock = 2;

    HeroBase();
    ~HeroBase() override;

    void frameScript() override;
    void animalMove() override;
    // Walking to an entity: a monster gets a fight action with the basic attack, an NPC a talk
    // action of range 1, when none is given. Null or recordless targets do nothing.
    void moveTo(const ThingPlayer* target, ArriveAction actionVo);
    // Walking to a point, across the map's areas through their jump points; nothing while moves
    // are locked or for points off the mesh.
    void moveTo(engine::Vector2 target, ArriveAction actionVo);
    void doMove(engine::Vector2 t, ArriveAction actionVo);
    void OnCheckMoveChache();
    void ClearMoveChaChe();
    // The points of the walk path within moveLen ahead.
    QOR_BlockPlayerMove getPathByLen(float moveLen);
    using UserPlayer::checkArriveTarget;
    bool checkArriveTarget(const std::vector<engine::Vector2>& arr, engine::Vector2 checkPoint,
                           std::int32_t index) override;
    void clearAction() { _actionVo = nullptr; }
    // A stop short of the last announced point goes on to it.
    void stopMove(bool isNow, bool remote) override;
    // The stop command's 2 s are not over.
    bool isMoveLimit() const;

    // The chained map jump: the action runs when the jump lands; quick successive jumps play
    // steps 4, 5 and 6 of the jump skill.
    void JumpOver(float endX, float endY, ArriveAction actionVo);
    // Back to step 4 once the current step's action time and a second have passed.
    void CheckJumpOverStep();
    // Where the jump skill lands: rang ahead, or across a gap right in front.
    engine::Vector2 getJumpTargetPoint(float rang) const;
    // The battle control's approach: the fight state on, then the rush with its action.
    void rushTo(engine::Vector2 target, ArriveAction actionVo);
    void OnCompleteRushing() override;
    void cancelCollect();
    void cancelJumpAndRushActions();

    using UserPlayer::setState;
    // Turns state changes into mount changes: water, fights, jumps and flight.
    void setState(std::int32_t fight_state, std::int32_t map_jump_state,
                  std::int32_t map_force_state, std::int32_t map_swim_state, bool force) override;
    void setFlyMountState(bool value) override;
    virtual void SetMountId2Server(std::int32_t id) = 0;

    // The pending arrive action; the scripts and the world read and set it.
    ArriveAction _actionVo;
    // The far end of the last announced look-ahead; kNoPoint for none.
    engine::Vector2 _lastSendPoint = kNoPoint;
    std::int32_t _jumpOverStep = 4;
    float _jumpOverStepTimer = 0;
    // Real time of the last stop command; 0 for none.
    float stopMoveTime = 0;
    // The walk that waits for the move lock.
    engine::Vector2 moveTarget;
    ArriveAction moveArriveActionVo;

  protected:
    // The pending action, taken off before it runs; the look-ahead is forgotten with it.
    ArriveAction takeAction();
    // Ticks between two retries of a walk that waits for the move lock.
    static constexpr std::int32_t kMoveRetryTicks = 10;
    // Keeps the walk for a retry; false goes on at once.
    virtual bool waitForMove(engine::Vector2, const ArriveAction&) { return false; }
    // A walk to a point that no path reaches.
    virtual void noPathTo(engine::Vector2 /*from*/, engine::Vector2 /*t*/) {}
    // The skill that a walk to a monster fights with, or null.
    virtual const QOR_SkillListVO* basicAttackSkill() const = 0;

    engine::Delegate<void()> moveRetry_ =
        engine::Delegate<void()>::bind(this, &HeroBase::OnCheckMoveChache);
};
