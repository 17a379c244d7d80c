#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Vector2.h"
#include "entities/QOR_WalkTargetData.h"

class AnData;
class RolePlayer;
class ThingPlayer;

// The automatic battle controller: whether it runs, its clocks, the monster it hunts, the
// collect state the scripts report and the auto-walk target that the map, the UI and the
// scripts read. A step runs at most every 0.2 s of real time while it is on. Main thread only.
class HookControl {
  public:
    static constexpr float HOOKING_DELAY = 0.2f;
    static constexpr std::int32_t MONSTER_RANGE = 1500;
    static constexpr float MOVE_DELAY = 3.0f;
    // A level below this starts an idle battle with task type 3.
    static constexpr std::int32_t kIdleTaskLevel = 50;

    static HookControl& Instance();
    // A fresh controller (tests).
    static void reset();

    HookControl();
    ~HookControl();
    HookControl(const HookControl&) = delete;
    HookControl& operator=(const HookControl&) = delete;

    // 0 keeps the last task type; ignored in map-edit mode; a start while running changes only
    // the task type.
    void Start(std::int32_t dt);
    void Stop();
    void StopForDead();
    void CheckRevivedHook();
    // The step; registered on the "default" frame timer while the battle runs.
    void OnHooking();
    // A negative time is taken as the step clock itself, any other is added to it; either way
    // the next spaced move may go at once.
    void resetHookTime(float time);
    // -1 takes the current real time.
    void resetControlTime(float val);
    // Starts the battle after "hook_time" seconds without manual control; the move clock is
    // left alone.
    void checkStartHook();

    // The selected target and the automatic battle's target, kept by the player.
    void setCurTarget(std::int64_t tid);
    void SetHookCurTarget(std::int64_t tid);
    void setMonsterTarget(std::optional<std::string> monsterId);
    const std::optional<std::string>& getMonsterTarget() const { return _monsterId; }
    void startProtecte(std::int64_t pid) { _protecteId = pid; }
    std::int64_t protecteId() const { return _protecteId; }
    void SetCollectState(std::int32_t state) { m_CollectState = state; }
    std::int32_t GetCollectState() const { return m_CollectState; }

    void setWalkTarget(std::int32_t sceneId, float posx, float posy, std::int64_t targetId,
                       std::int32_t kind, std::int32_t spType);
    void stopWalk(bool clearData);
    QOR_WalkTargetData& walkTargetData() { return _wtd; }
    std::int32_t taskType() const { return _taskType; }
    // The entity registered under the hero's id when it is the hero, else null.
    static RolePlayer* player();

    // Ignored in boss dungeons, whose return point the server does not move.
    void SetDupHookPos(float x, float y);
    // In defence dungeons the hunt stays around where it started.
    void SetDefenseHookStartPos();
    engine::Vector2 defenseHookStartPos() const { return _defenseHookStartPos; }
    // At most one move every 3 s of real time.
    void hookMoveTo(engine::Vector2 point);
    void hookMoveTo(std::int32_t mapid, std::int32_t posx, std::int32_t posy, std::int32_t targetid,
                    std::int32_t targettype);
    // Also spawns robot players around that NPC's route node.
    void OnMoveToNPC(std::int64_t targetID);
    void OnMoveToMonster(std::int64_t) {}
    // One robot player at (px, py) that starts its route at index startai.
    void AddDummyPlayer(float px, float py, std::int32_t startai);
    void ClientAttackTest(std::int64_t) {}

    float lastControlTime() const { return _lastControlTime; }
    float lastHookTime() const { return _lastHookTime; }
    float lastMoveTime() const { return _lastMoveTime; }

    // The selection when it still suits, else the nearest suitable entity, which becomes the
    // selection; 0 for none. The monster id given is not used: the hunt's own is.
    std::int64_t findTarget(const std::vector<std::int32_t>& targetTypes, bool isAuto, float dis,
                            const std::optional<std::string>& monsterId, bool checkAttack,
                            bool isTwoPractive);
    // A pickable drop or collectable point of the kinds, when scene objects are asked for, goes
    // before any nearer fighter.
    ThingPlayer* findNearestThing(const std::vector<std::int32_t>& targetTypes, bool isAuto,
                                  float dis, const std::optional<std::string>& monsterId,
                                  bool checkAttack, bool isTwoPractive);
    // Rebuilds skillCdOrder from the hero's learned career skills.
    void initSkillListOrder();
    // Whether the battle may attack that entity: the arena, kill-battle and guild-war rules,
    // drops and collect points, the record's own answer, safe areas, camps and the hero's PK
    // mode.
    bool isTargetSuit(AnData& data, bool isAuto, bool isBeneficial) const;
    bool IsTargetSuitByPKState(AnData& data) const;
    // Not when the scripts barred the object or the hero collects it now.
    bool CheckCollectObjsInHook(std::int64_t roleId) const;

    // The learned career skills by ascending cooldown; equal cooldowns keep learning order.
    std::vector<std::int32_t> skillCdOrder;
    // Infinite on both axes: no return point.
    engine::Vector2 dupHookPos{std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::infinity()};
    bool m_IsHookingBeforeDead = false;
    // The NPC whose walkers were asked for last; 0 for none.
    std::int64_t walkerNpcId = 0;
    // Robot players on the map.
    std::int32_t gCurClientCount = 0;
    // Radius of a defence dungeon's hunt around where it started (global_cfg).
    float defenseHookRange = 5;

  private:
    static void announce();
    bool inBossDungeon() const;

    float _lastControlTime = 0;
    float _lastHookTime = 0;
    float _lastMoveTime = 0;
    std::optional<std::string> _monsterId;
    std::int64_t _protecteId = 0;
    std::int32_t _taskType = 0;
    QOR_WalkTargetData _wtd;
    engine::Vector2 _defenseHookStartPos;
    std::int32_t m_CollectState = 0;
    engine::Delegate<void()> hookingCallback_;
};
