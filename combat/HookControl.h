#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

class AnData;

// The automatic battle controller as far as travel drives it: its walk target, the monster it
// hunts, whether it is on and when the player last took control. The hunting itself belongs to
// the combat subsystem.
class HookControl {
  public:
    struct WalkTarget {
        std::int32_t sceneId = 0;
        float posx = 0;
        float posy = 0;
        std::int64_t targetId = 0;
        std::int32_t kind = 0;
        std::int32_t spType = 0;
    };

    static HookControl& Instance();
    // A fresh controller (tests).
    static void reset();

    void setWalkTarget(std::int32_t sceneId, float posx, float posy, std::int64_t targetId,
                       std::int32_t kind, std::int32_t spType);
    void stopWalk(bool clearData);
    void setMonsterTarget(std::string monsterId);
    // 0 keeps the last task type; ignored in map-edit mode or when already on.
    void Start(std::int32_t dt);
    void Stop();
    // The hero revived: a battle that the death stopped starts again with its task type.
    void CheckRevivedHook();
    // -1 takes the current real time.
    void resetControlTime(float val);
    void OnMoveToNPC(std::int64_t targetID);
    void OnMoveToMonster(std::int64_t) {}
    // The dungeon's hunting point, where the battle looks for monsters.
    void SetDupHookPos(float x, float y) {
        dupHookX = x;
        dupHookY = y;
    }
    // The selected target and the automatic battle's target, kept by the player.
    void setCurTarget(std::int64_t id);
    void SetHookCurTarget(std::int64_t id);
    // Rebuilds skillCdOrder from the hero's learned career skills.
    void initSkillListOrder();
    // Whether the battle may attack that entity: the arena, kill-battle and guild-war rules,
    // the record's own answer, safe areas and camps. The players' PK-mode filter comes with the
    // automatic battle.
    bool isTargetSuit(AnData& data, bool isAuto, bool isBeneficial) const;

    std::optional<WalkTarget> walkTarget;
    std::optional<std::string> monsterTarget;
    std::int32_t taskType = 0;
    // Infinite on both axes: no hunting point yet.
    float dupHookX = std::numeric_limits<float>::infinity();
    float dupHookY = std::numeric_limits<float>::infinity();
    // The learned career skills by ascending cooldown; equal cooldowns keep learning order.
    std::vector<std::int32_t> skillCdOrder;
    float lastControlTime = 0;
    float lastMoveTime = 0;
    // The NPC whose walkers were asked for last; 0 for none.
    std::int64_t walkerNpcId = 0;
    // Set when the hero's death stopped a running battle.
    bool m_IsHookingBeforeDead = false;
    // Robot players on the map.
    std::int32_t gCurClientCount = 0;

  private:
    static void announce();
};
