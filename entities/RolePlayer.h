#pragma once

#include <cstdint>
#include <memory>
#include <optional>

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

    // Copies of the record's values, kept in step by initData and setPosPoint.
    std::int64_t roleId = 0;
    std::int32_t scene_id = 0;
    float px = 0;
    float py = 0;
    std::optional<Walk> pendingWalk;
    // Real time of the last stop.
    double stopTime = 0;

  private:
    engine::Delegate<void()> sitTimer_ =
        engine::Delegate<void()>::bind(this, &RolePlayer::onResetSit);
};
