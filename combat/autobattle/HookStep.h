#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class HookControl;
class ThingPlayer;

// One step of the automatic battle, once its clock and the hero's life allow it: choose the
// target by the kind of map, fight it with the longest-cooldown usable skill, walk to drops, ask
// the scripts to collect, or head back to where the hunt happens. Main thread only.
class HookStep {
  public:
    using Kinds = std::vector<std::int32_t>;

    static const Kinds& hookTargetTypes();
    static const Kinds& onlyPlayerTargetTypes();
    static const Kinds& onlyMonsterTargetTypes();
    static const Kinds& onlySceObjTargetTypes();
    static constexpr float kSearchRange = 15;
    static constexpr float kDefaultDefenseRange = 5;

    explicit HookStep(HookControl& hook) : _hook(hook) {}

    // The body of the step: nothing while the scripts collect.
    void run();
    void doWhenInNormalMap();
    void doWhenInCopyMap();

    // The start selection, then the hunt's selection, then the search.
    ThingPlayer* GetTarget(const Kinds& targetTypes, bool isAuto, float dis,
                           const std::optional<std::string>& monsterId, bool checkAttack,
                           bool isTwoPractive);
    ThingPlayer* GetTargetInBossWar();
    ThingPlayer* GetTargetInAttackCity();
    ThingPlayer* GetTargetInJCYT();
    ThingPlayer* GetTargetInGuildSeat();
    ThingPlayer* GetTargetInSnatch();
    static ThingPlayer* findExit();

    // The first usable skill from the longest cooldown down, else the basic attack; 0 for none.
    std::int32_t findUseSkill(bool checkHasTarget, const Kinds& attackTypes, bool isAuto);
    bool checkSkillCanUse(std::int32_t skillId, bool checkHasTarget, const Kinds& attackTypes,
                          bool isAuto);
    // global_cfg "hook_defense_range"; 0 without the row.
    static float InitDefenseHookRange();

  private:
    // The first search of the kinds, one at a time, that finds something.
    ThingPlayer* firstOf(std::initializer_list<const Kinds*> kinds);
    ThingPlayer* search(const Kinds& kinds);
    ThingPlayer* defenseTarget();
    // Fights a living target or handles a scene object; false without a target.
    void act(ThingPlayer& target, bool inCopyMap);
    void returnToHunt();

    HookControl& _hook;
};
