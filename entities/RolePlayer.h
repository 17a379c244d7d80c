#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Vector2.h"
#include "entities/hero/HeroBase.h"
#include "entities/hero/QOR_ArriveActionVo.h"
#include "entities/hero/QOR_BlockPlayerMove.h"

class FightControl;
class SceneObjData;

// The locally controlled hero: walks where the map or an entity was tapped, runs on the
// joystick along the walls of the navigation mesh, tells the server where it heads with move
// packets and hands the end of each walk, jump or rush to its pending arrive action. Exactly
// one exists; the world keeps it across map changes. Main thread only.
class RolePlayer : public HeroBase {
  public:
    static constexpr float SEND_PATH_LEN = 0.15f;
    static constexpr float SEND_SCALE = 1.5f;
    static constexpr float SEND_PATH_JOY_INTERVAL = 0.05f;
    // A target no path reaches gets the position-error packet from this far.
    static constexpr float kErrorPosDistance = 2;

    // The registered hero, or null.
    static RolePlayer* hero();
    static void setHero(std::shared_ptr<RolePlayer> player);
    static std::shared_ptr<RolePlayer> heroPtr();

    RolePlayer();
    ~RolePlayer() override;
    void dispose() override;

    // One joystick step; (0, 0) releases the stick.
    void joyRun(float x, float y);
    void animalMove() override;
    QOR_BlockPlayerMove getJoyPath(float time, float x, float y);
    void arriveTarget() override;
    void onArriveTarget();
    void stopMove(bool isNow, bool remote) override;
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

    void OnCompleteJumping() override;
    // Asks the scripts to collect.
    void startCollect(SceneObjData& targetData);

    // After 1000 idle ticks the hero may sit down, from the seat level on.
    void ResetTimerToSit();
    void RemoveSitTimer();
    // Seats an idle hero through the script facade.
    void onResetSit();

    // No action slot forbids joystick movement.
    bool roleCanMove() const { return actionControl.getCanDoAction(ActionStateType::eJoyMove); }
    // Changes the mount at once and tells the scripts, which tell the server.
    void SetMountId2Server(std::int32_t id) override;
    void setFlyMountState(bool value) override;
    // The hero's jump: its effect, sound and the jump command to the server.
    void jumpTo(engine::Vector2 endPos, float jumpSpeed, float jumpAcc, std::int32_t action,
                float jumpTime) override;
    void Rush(engine::Vector2 targetPos, std::int32_t action) override;
    // The battle control's approach: the fight-state command first when out of fight.
    void rushTo(engine::Vector2 target, ArriveAction actionVo);
    void OnCompleteRushing() override;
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

    float _lastSendPathTime = 0;
    std::unique_ptr<FightControl> fightControl;
    float last_touchKey_x = 0;
    float last_touchKey_y = 0;
    std::optional<std::string> lastMoveSoundStr;
    engine::Vector2 temp;
    engine::Vector2 temp2;
    bool wingShown = true;
    std::set<std::int32_t> hiddenEffects;

  protected:
    // While moves are locked the walk waits for a retry, or the battle steps again at once.
    bool waitForMove(engine::Vector2 target, const ArriveAction& actionVo) override;
    // The position-error packet, from a target far enough away.
    void noPathTo(engine::Vector2 from, engine::Vector2 t) override;
    const QOR_SkillListVO* basicAttackSkill() const override;

  private:
    bool moveLocked() const;
    // Moves a point that would cross a wall of the cell onto the wall's line.
    static engine::Vector2 slideAlongWall(const engine::Vector2& from, engine::Vector2 to);
    void updateMoveSound();

    engine::Delegate<void()> sitTimer_ =
        engine::Delegate<void()>::bind(this, &RolePlayer::onResetSit);
};
