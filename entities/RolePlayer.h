#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Vector2.h"
#include "entities/hero/QOR_ArriveActionVo.h"
#include "entities/hero/QOR_BlockPlayerMove.h"
#include "entities/player/UserPlayer.h"

class FightControl;
class SceneObjData;

// The locally controlled hero: walks where the map or an entity was tapped, runs on the
// joystick along the walls of the navigation mesh, tells the server where it heads with move
// packets and hands the end of each walk, jump or rush to its pending arrive action. Exactly
// one exists; the world keeps it across map changes. Main thread only.
class RolePlayer : public UserPlayer {
  public:
    static constexpr float SEND_PATH_LEN = 0.15f;
    static constexpr float SEND_SCALE = 1.5f;
    static constexpr float SEND_PATH_JOY_INTERVAL = 0.05f;
    // Real seconds the stop command keeps click-to-move and the joystick waiting.
    static constexpr double kStopMoveLock = 2;
    // Ticks between two retries of a request that waits for the move lock.
    static constexpr std::int32_t kMoveRetryTicks = 10;
    // A walk stopped short of its last announced point goes on to it from this far.
    static constexpr float kKeepWalkingDistance = 5;
    // A target no path reaches gets the position-error packet from this far.
    static constexpr float kErrorPosDistance = 2;
    static constexpr engine::Vector2 kNoPoint{-1, -1};

    // The registered hero, or null.
    static RolePlayer* hero();
    static void setHero(std::shared_ptr<RolePlayer> player);
    static std::shared_ptr<RolePlayer> heroPtr();

    RolePlayer();
    ~RolePlayer() override;
    void dispose() override;

    // Walking to an entity: a monster gets a fight action, an NPC a talk action of range 1,
    // when none is given. Null or recordless targets do nothing.
    void moveTo(const ThingPlayer* target, ArriveAction actionVo);
    // Walking to a point, across the map's areas through its jump points; waits while the
    // move lock holds, ignores points off the mesh.
    void moveTo(engine::Vector2 target, ArriveAction actionVo);
    void doMove(engine::Vector2 t, ArriveAction actionVo);
    void OnCheckMoveChache();
    void ClearMoveChaChe();
    // One joystick step; (0, 0) releases the stick.
    void joyRun(float x, float y);
    void animalMove() override;
    QOR_BlockPlayerMove getPathByLen(float moveLen);
    QOR_BlockPlayerMove getJoyPath(float time, float x, float y);
    using UserPlayer::checkArriveTarget;
    bool checkArriveTarget(const std::vector<engine::Vector2>& arr, engine::Vector2 checkPoint,
                           std::int32_t index) override;
    void arriveTarget() override;
    void onArriveTarget();
    void clearAction() { _actionVo = nullptr; }
    void stopMove(bool isNow, bool remote) override;
    bool isMoveLimit() const;
    void reqStartMove(float sx, float sy, float dx, float dy);
    void reqStopMove(float dx, float dy);
    void reqSendErrorPos(engine::Vector2 currentPoint);
    // Only stamps the send time; the position goes with the move packets.
    void sendCurPointToServer(engine::Vector2 p, bool isEnd);
    void setPosPoint(float px, float py) override;
    void OnChangeMap();
    // Asks the scripts for the transfer; the position travels in map pixels.
    void reqGotoScene(std::int32_t sceneId, float posX, float posY);
    std::string getMoveSound() const;
    void stopMoveSound();
    bool canBeSelected() const override { return false; }

    // The chained map jump: the action runs when the jump lands; quick successive jumps play
    // steps 4, 5 and 6 of the jump skill.
    void JumpOver(float endX, float endY, ArriveAction actionVo);
    void CheckJumpOverStep();
    void OnCompleteJumping() override;
    void frameScript() override;
    // Asks the scripts to collect.
    void startCollect(SceneObjData& targetData);
    void cancelCollect();

    // After 1000 idle ticks the hero may sit down, from the seat level on.
    void ResetTimerToSit();
    void RemoveSitTimer();
    // Seats an idle hero through the script facade.
    void onResetSit();

    // No action slot forbids joystick movement.
    bool roleCanMove() const { return actionControl.getCanDoAction(ActionStateType::eJoyMove); }
    void cancelJumpAndRushActions();
    using UserPlayer::setState;
    // Turns state changes into mount changes: water, fights, jumps and flight.
    void setState(std::int32_t fight_state, std::int32_t map_jump_state,
                  std::int32_t map_force_state, std::int32_t map_swim_state, bool force) override;
    // Changes the mount at once and tells the scripts, which tell the server.
    void SetMountId2Server(std::int32_t id);
    void setFlyMountState(bool value) override;
    // The hero's jump: its effect, sound and the jump command to the server.
    void jumpTo(engine::Vector2 endPos, float jumpSpeed, float jumpAcc, std::int32_t action,
                float jumpTime) override;
    void Rush(engine::Vector2 targetPos, std::int32_t action) override;
    // The battle control's approach: the fight state first, then the rush with its action.
    void rushTo(engine::Vector2 target, ArriveAction actionVo);
    void OnCompleteRushing() override;
    // Where the jump skill lands: rang ahead, or across a gap right in front.
    engine::Vector2 getJumpTargetPoint(float rang);
    void onEndCollect();
    void attack(const std::shared_ptr<QOR_AttackVO>& vo) override;
    void PlayDeadEffect() override;
    void playLevelUpEffect();
    void loadBodyComplete(LoadRequest& request, const std::any& param) override;
    void showHideWing(bool show) override {
        wingShown = show;
        UserPlayer::showHideWing(show);
    }
    void showHideEffect(std::int32_t type, bool show) override;

    // The pending arrive action; the scripts and the world read and set it.
    ArriveAction _actionVo;
    float _lastSendPathTime = 0;
    // The far end of the last announced look-ahead; kNoPoint for none.
    engine::Vector2 _lastSendPoint = kNoPoint;
    std::int32_t _jumpOverStep = 4;
    float _jumpOverStepTimer = 0;
    std::unique_ptr<FightControl> fightControl;
    float last_touchKey_x = 0;
    float last_touchKey_y = 0;
    std::optional<std::string> lastMoveSoundStr;
    // Real time of the last stop command; 0 for none.
    float stopMoveTime = 0;
    engine::Vector2 temp;
    engine::Vector2 temp2;
    engine::Vector2 moveTarget;
    ArriveAction moveArriveActionVo;
    bool wingShown = true;
    std::set<std::int32_t> hiddenEffects;

  private:
    bool moveLocked() const;
    // Moves a point that would cross a wall of the cell onto the wall's line.
    static engine::Vector2 slideAlongWall(const engine::Vector2& from, engine::Vector2 to);
    void updateMoveSound();

    engine::Delegate<void()> sitTimer_ =
        engine::Delegate<void()>::bind(this, &RolePlayer::onResetSit);
    engine::Delegate<void()> moveRetry_ =
        engine::Delegate<void()>::bind(this, &RolePlayer::OnCheckMoveChache);
};
