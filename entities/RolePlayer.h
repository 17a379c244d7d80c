#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "engine/core/Vector2.h"
#include "engine/lua/LuaFunction.h"

// The hero entity as far as travel needs it: where it stands and the walk it has been sent on,
// with the chain of actions to run when the walk ends. Walking itself belongs to the entity
// subsystem; until it exists the hero keeps the pending walk for whoever runs it.
class RolePlayer {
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
    static void setHero(std::unique_ptr<RolePlayer> player);

    void moveTo(engine::Vector2 target, Action actionVo);
    void moveTo(std::int64_t targetId, Action actionVo);

    // What scene entry and the landing descent ask of the hero until its body exists.
    // Ends the walk: the pending walk goes and the stop time is now.
    void stopMove(bool isNow, bool remote);
    // An action state and what it allows, for lifeTime seconds of game time.
    void setActionState(std::int32_t state, bool canMove, bool canFight, bool canRush, bool canJump,
                        bool canChangeAction, bool canJoyMove, float lifeTime);
    void disableActionState(std::int32_t state);
    // No live action state forbids joystick movement.
    bool roleCanMove() const;
    // Ends the jump (1) and rush (3) states.
    void cancelJumpAndRushActions();
    // After a map change: the change-action state (5) ends.
    void OnChangeMap();
    void setHeightPos(float height) { heightPos = height; }
    // Only the fight state (1), kept in the hero's record.
    void setState(std::int32_t state, std::int32_t value, bool force);
    void forceUpdate(std::int32_t action, bool isForce, float playTime, std::int32_t endAction,
                     bool resetAct);
    void showHideWing(bool show) { wingShown = show; }
    void showHideEffect(std::int32_t type, bool show);
    // RideState: None 0, Mount 1, Sword 2, Swim 3, Sit 4.
    std::int32_t getRideState() const { return rideState; }
    // One joystick step; (0, 0) ends the joystick run. Walking itself is the body's.
    void joyRun(float x, float y) { joyOffset = {x, y}; }

    std::int64_t roleId = 0;
    std::int32_t scene_id = 0;
    float px = 0;
    float py = 0;
    std::optional<Walk> pendingWalk;
    // Real time of the last stop.
    double stopTime = 0;
    bool jumpingToMap = false;
    // Above the ground, in world units.
    float heightPos = 0;
    std::int32_t curAction = 0;
    bool wingShown = true;
    std::set<std::int32_t> hiddenEffects;
    std::int32_t rideState = 0;
    engine::Vector2 joyOffset;

  private:
    struct ActionState {
        bool canJoyMove = true;
        double until = 0;
    };
    std::unordered_map<std::int32_t, ActionState> actionStates_;
};
