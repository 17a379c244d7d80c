#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include "engine/core/Delegate.h"
#include "engine/core/Vector2.h"
#include "engine/lua/LuaFunction.h"
#include "entities/player/UserPlayer.h"

// The hero entity. Travel reads where it stands and the walk it has been sent on, with the
// chain of actions to run when the walk ends; until the hero walks by itself it keeps the
// pending walk for whoever runs it.
class RolePlayer : public UserPlayer {
  public:
    // One step of an arrive-action chain.
    struct ArriveAction {
        enum class Kind {
            Wait,         // stops the automatic walk and runs next at once
            Move,         // walks on to point
            MoveToNpc,    // walks to the entity targetId
            Talk,         // talks to the NPC targetId once near it
            HookMonster,  // hunts the monster targetId with dailytask
            CallBack,     // calls callBack
        };
        Kind kind = Kind::Wait;
        engine::Vector2 point;
        std::int64_t targetId = 0;
        std::int32_t dailytask = 0;
        engine::LuaFunction callBack;
        std::shared_ptr<ArriveAction> next;
    };
    using Action = std::shared_ptr<ArriveAction>;

    // A walk to a point or, when targetId is set, to that entity's position.
    struct Walk {
        engine::Vector2 point;
        std::int64_t targetId = 0;
        Action action;
    };

    // The registered hero, or null.
    static RolePlayer* hero();
    static void setHero(std::shared_ptr<RolePlayer> player);
    static std::shared_ptr<RolePlayer> heroPtr();

    // After 1000 idle ticks the hero may sit down, from the seat level on.
    void ResetTimerToSit();
    void RemoveSitTimer();
    // The seat itself comes with the riding states.
    void onResetSit() {}

    ~RolePlayer() override;
    void dispose() override;

    // The travel fields follow the record.
    void initData(std::shared_ptr<ThingData> value) override;
    void setPosPoint(float x, float y) override;

    void moveTo(engine::Vector2 target, Action actionVo);
    void moveTo(std::int64_t targetId, Action actionVo);

    // Scene entry and the landing descent; walking itself comes with the hero's movement.
    // Ends the walk: the pending walk goes and the stop time is now.
    void stopMove(bool isNow, bool remote);
    // No action slot forbids joystick movement.
    bool roleCanMove() const { return actionControl.getCanDoAction(ActionStateType::eJoyMove); }
    void cancelJumpAndRushActions();
    // After a map change the collect slot ends.
    void OnChangeMap() { actionControl.disableActionState(ActionSlot::STATE_COLLECT); }
    using UserPlayer::setState;
    // Only the fight state (1), kept in the hero's record.
    void setState(std::int32_t state, std::int32_t value, bool force);
    void showHideWing(bool show) override {
        wingShown = show;
        UserPlayer::showHideWing(show);
    }
    void showHideEffect(std::int32_t type, bool show);
    // One joystick step; (0, 0) ends the joystick run.
    void joyRun(float x, float y) { joyOffset = {x, y}; }

    // Copies of the record's values, kept in step by initData and setPosPoint.
    std::int64_t roleId = 0;
    std::int32_t scene_id = 0;
    float px = 0;
    float py = 0;
    std::optional<Walk> pendingWalk;
    // Real time of the last stop.
    double stopTime = 0;
    bool wingShown = true;
    std::set<std::int32_t> hiddenEffects;
    engine::Vector2 joyOffset;

  private:
    engine::Delegate<void()> sitTimer_ =
        engine::Delegate<void()>::bind(this, &RolePlayer::onResetSit);
};
