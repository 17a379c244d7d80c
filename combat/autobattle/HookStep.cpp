/*
 * Carries out one step of the automatic battle: a branch for the kind of map looks for a target,
 * and act attacks it, walks to it or reports it to the scripts. When nothing is found, the branch
 * sends the hero towards the hunt, an exit or a return point instead. Selections live in
 * PlayerData and the walk target in HookControl, so both outlast the step and influence the next
 * one. Skills are picked from HookControl's skillCdOrder, which has to be filled before any but
 * the zero skill can come out.
 */
#include "combat/autobattle/HookStep.h"

#include <cmath>
#include <memory>

#include "combat/HookControl.h"
#include "combat/battle/FightControl.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "entities/records/SceneObjData.h"
#include "entities/records/UsData.h"
#include "script/UIInterface.h"
#include "world/DupType.h"
#include "world/MapUtil.h"

namespace {

constexpr DupType kBossDupTypes[] = {DupType::eBossDup, DupType::eBossHome, DupType::eBossWild};
constexpr DupType kDefenseDupTypes[] = {DupType::eMingHunDup, DupType::eSwordsmanDup,
                                        DupType::eGVGC};
// Lifts a birth point off the exact cell corner.
constexpr float kBornPointNudge = 0.0001f;
constexpr float kAfterBirthPointWalk = 1;

bool dupIs(DupType type) {
    return MapUtil::CheckDupType(GlobalVar::duplicateId, type);
}

ThingPlayer* entityOf(std::int64_t id) {
    return ThingUtil::instance().getThingById(id).get();
}

}  // namespace

// Each of these lists is built on first use and lives until the program ends, which lets firstOf
// take their addresses.
const HookStep::Kinds& HookStep::hookTargetTypes() {
    static const Kinds kinds{AnKind::MONSTER, AnKind::PLAYER, AnKind::SCENE_OBJ};
    return kinds;
}

const HookStep::Kinds& HookStep::onlyPlayerTargetTypes() {
    static const Kinds kinds{AnKind::PLAYER};
    return kinds;
}

const HookStep::Kinds& HookStep::onlyMonsterTargetTypes() {
    static const Kinds kinds{AnKind::MONSTER};
    return kinds;
}

const HookStep::Kinds& HookStep::onlySceObjTargetTypes() {
    static const Kinds kinds{AnKind::SCENE_OBJ};
    return kinds;
}

void HookStep::run() {
    const std::int32_t collect = _hook.GetCollectState();
    // States 1 to 3 hold the whole step back, fighting included; 0 or 4 lets it go on.
    if (collect >= 1 && collect <= 3) return;
    if (GlobalVar::duplicateId != 0) {
        doWhenInCopyMap();
    } else {
        doWhenInNormalMap();
    }
}

void HookStep::doWhenInNormalMap() {
    RolePlayer* hero = HookControl::player();
    if (!hero) return;
    ThingPlayer* target = nullptr;
    if (MapUtil::CheckDupType(GlobalVar::duplicateId, kBossDupTypes)) {
        target = GetTargetInBossWar();
    } else if (GlobalVar::isSnatching) {
        target = GetTargetInSnatch();
    } else {
        target = GetTarget(hookTargetTypes(), true, kSearchRange, std::nullopt, true, true);
    }
    if (target) {
        act(*target, false);
        return;
    }
    const std::optional<std::string>& monsterId = _hook.getMonsterTarget();
    // Without a hunted monster the hero stays where it is.
    if (!monsterId) return;
    // A hunt id that is no decimal number sets no walk target.
    const std::optional<std::int32_t> n = ConfigField::parseInt(*monsterId, "hunted monster");
    // Goes before hookMoveTo: resetting the step clock also lifts the 3 s spacing between moves,
    // which could otherwise swallow the walk to the birth point. Being positive, the value is
    // added to the clock rather than replacing it.
    _hook.resetHookTime(kAfterBirthPointWalk);
    const engine::Vector2 born = MapUtil::findMonsterBornPoint(*monsterId, -1) +
                                 engine::Vector2{kBornPointNudge, kBornPointNudge};
    _hook.hookMoveTo(born);
    // The walk target names the monster by id and kind; its coordinates stay 0.
    if (n) _hook.setWalkTarget(hero->data()->scene_id, 0, 0, *n, AnKind::MONSTER, 0);
}

void HookStep::doWhenInCopyMap() {
    RolePlayer* hero = HookControl::player();
    if (!hero) return;
    ThingPlayer* target = nullptr;
    if (MapUtil::CheckDupType(GlobalVar::duplicateId, kBossDupTypes)) {
        target = GetTargetInBossWar();
    } else if (dupIs(DupType::eAttackCity)) {
        target = GetTargetInAttackCity();
    } else if (dupIs(DupType::eJCYT)) {
        target = GetTargetInJCYT();
    } else if (MapUtil::CheckDupType(GlobalVar::duplicateId, kDefenseDupTypes)) {
        target = defenseTarget();
    } else if (dupIs(DupType::eGuildSeat)) {
        target = GetTargetInGuildSeat();
    } else {
        target = GetTarget(hookTargetTypes(), true, kSearchRange, std::nullopt, true, true);
    }
    if (target) {
        // Clears the way back set by an earlier step. It must come before act, which may start a
        // movement of its own.
        _hook.stopWalk(true);
        act(*target, true);
        return;
    }
    returnToHunt();
    // Looked at after returnToHunt, which may just have replaced or cleared the walk target.
    if (GlobalVar::walking) {
        const QOR_WalkTargetData& walk = _hook.walkTargetData();
        hero->moveTo(engine::Vector2{walk.posx, walk.posy}, nullptr);
    }
}

// Searches only while the hero is within range of the starting point; farther out it reports no
// target, so the caller turns the hero back. Squares are compared to save a root: with range 5, a
// hero 3 and 4 away gives 25, which is not above 25, and still searches.
ThingPlayer* HookStep::defenseTarget() {
    RolePlayer* hero = HookControl::player();
    const float range = _hook.defenseHookRange;
    const engine::Vector2 way = hero->currentPoint() - _hook.defenseHookStartPos();
    if (way.x * way.x + way.y * way.y > range * range) return nullptr;
    return GetTarget(hookTargetTypes(), true, range, std::nullopt, true, true);
}

// Picks one destination in fixed order: an exit on the map, the defence starting point, then the
// dungeon's return point.
void HookStep::returnToHunt() {
    RolePlayer* hero = HookControl::player();
    const std::int32_t scene = hero->data()->scene_id;
    // Only the walk target is set here; the move itself is left to doWhenInCopyMap.
    if (ThingPlayer* exit = findExit()) {
        const ThingData& record = *exit->data();
        _hook.setWalkTarget(record.scene_id, record.px, record.py, 0, 0, 0);
        return;
    }
    const engine::Vector2 start = _hook.defenseHookStartPos();
    // A start of exactly (0, 0) counts as none; (0, 7) is a valid one.
    if (start.x != 0 || start.y != 0) {
        _hook.hookMoveTo(start);
        _hook.setWalkTarget(scene, start.x, start.y, 0, 0, 0);
        return;
    }
    const engine::Vector2 back = _hook.dupHookPos;
    // One infinite axis is enough to mean there is no return point, and any walk still set is
    // dropped.
    if (std::isinf(back.x) || std::isinf(back.y)) {
        _hook.stopWalk(true);
        return;
    }
    _hook.hookMoveTo(back);
    _hook.setWalkTarget(scene, back.x, back.y, 0, 0, 0);
}

// The target must have a record. Everything that is not a scene object is treated as something to
// fight.
void HookStep::act(ThingPlayer& target, bool inCopyMap) {
    RolePlayer* hero = HookControl::player();
    const std::shared_ptr<ThingData>& record = target.data();
    if (record->kind != AnKind::SCENE_OBJ) {
        // In a dungeon the caller has already stopped the walk.
        if (!inCopyMap) _hook.stopWalk(true);
        if (GlobalVar::IsSwordsmanSkillReady && GlobalVar::IsSwordsmanSkillHook) {
            UIInterface::instance().OnSwordManSkillClick();
        }
        FightControl& fight = *hero->fightControl;
        // The target is already chosen, so skills are not tested for one in reach. The result can
        // be 0, which is passed on as it is.
        const std::int32_t skill = findUseSkill(false, fight.attackTypes(), true);
        fight.useSkill(skill, record->roleId, true, true);
        return;
    }
    if (inCopyMap) _hook.setCurTarget(record->roleId);
    // The kind alone does not prove the record's type; one of another type is left alone.
    const auto* object = dynamic_cast<SceneObjData*>(record.get());
    if (!object) return;
    if (object->subType == ActorSceneObjType::eCollect) {
        MsgUtil::dispatchToLua(
            {engine::Value("CLICK_COLLECT_ITEM"), engine::Value(record->CharId()),
             engine::Value(record->cid().value_or("")), engine::Value(GlobalVar::hooking)});
    } else if (object->subType == ActorSceneObjType::eDrop) {
        hero->moveTo(&target, nullptr);
    }
}

// A selection that still exists is returned at once, without regard to the kinds, range or
// suitability asked for, so even a search for players only can yield a monster. An id whose entity
// is gone is set back to -1. After a stale start selection this call goes straight to the search,
// and the hunt's selection gets its turn on the next one.
ThingPlayer* HookStep::GetTarget(const Kinds& targetTypes, bool isAuto, float dis,
                                 const std::optional<std::string>& monsterId, bool checkAttack,
                                 bool isTwoPractive) {
    PlayerData& player = PlayerData::getInstance();
    if (player.StartHookSelectedId >= 0) {
        if (ThingPlayer* start = entityOf(player.StartHookSelectedId)) return start;
        player.StartHookSelectedId = -1;
    } else if (player.HookSelectedId >= 0) {
        if (ThingPlayer* hunted = entityOf(player.HookSelectedId)) {
            player.StartHookSelectedId = -1;
            return hunted;
        }
        player.HookSelectedId = -1;
    }
    const std::int64_t id =
        _hook.findTarget(targetTypes, isAuto, dis, monsterId, checkAttack, isTwoPractive);
    // The entity is looked up afresh, so the result may be null even for a positive id.
    return id > 0 ? entityOf(id) : nullptr;
}

ThingPlayer* HookStep::search(const Kinds& kinds) {
    return GetTarget(kinds, true, kSearchRange, std::nullopt, true, true);
}

// The order of kinds outranks distance: with players listed before monsters, a suitable player 14
// away is taken over a monster 2 away.
ThingPlayer* HookStep::firstOf(std::initializer_list<const Kinds*> kinds) {
    for (const Kinds* k : kinds) {
        if (ThingPlayer* found = search(*k)) return found;
    }
    return nullptr;
}

ThingPlayer* HookStep::GetTargetInBossWar() {
    if (ThingPlayer* object = search(onlySceObjTargetTypes())) return object;
    // The scene-object search may have changed the selection.
    const ThingPlayer* selected = entityOf(PlayerData::getInstance().selectedId());
    // A selected monster keeps the hero on monsters: players are not searched even if no monster
    // is found. With any other selection players come first.
    if (selected && selected->data() && selected->data()->kind == AnKind::MONSTER) {
        return search(onlyMonsterTargetTypes());
    }
    return firstOf({&onlyPlayerTargetTypes(), &onlyMonsterTargetTypes()});
}

ThingPlayer* HookStep::GetTargetInAttackCity() {
    return firstOf({&onlyMonsterTargetTypes(), &onlySceObjTargetTypes()});
}

ThingPlayer* HookStep::GetTargetInGuildSeat() {
    return firstOf({&onlyMonsterTargetTypes(), &onlySceObjTargetTypes()});
}

ThingPlayer* HookStep::GetTargetInJCYT() {
    return firstOf({&onlySceObjTargetTypes(), &onlyPlayerTargetTypes(), &onlyMonsterTargetTypes()});
}

ThingPlayer* HookStep::GetTargetInSnatch() {
    return firstOf({&onlySceObjTargetTypes(), &onlyPlayerTargetTypes(), &onlyMonsterTargetTypes()});
}

// Takes the first exit in the registry's own iteration order, not the nearest.
ThingPlayer* HookStep::findExit() {
    for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) {
        if (thing && thing->data() && thing->data()->kind == AnKind::EXIT) return thing.get();
    }
    return nullptr;
}

// The order is ascending, so it is walked from the back: cooldowns of 2, 5 and 9 are tried as 9,
// 5, 2. An empty list gives 0 without trying the basic attack, which otherwise has to pass the
// same check as the rest.
std::int32_t HookStep::findUseSkill(bool checkHasTarget, const Kinds& attackTypes, bool isAuto) {
    const std::vector<std::int32_t>& order = _hook.skillCdOrder;
    if (order.empty()) return 0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (checkSkillCanUse(*it, checkHasTarget, attackTypes, isAuto)) return *it;
    }
    const std::int32_t basic = PlayerData::getInstance().baseSkill();
    return checkSkillCanUse(basic, checkHasTarget, attackTypes, isAuto) ? basic : 0;
}

bool HookStep::checkSkillCanUse(std::int32_t skillId, bool checkHasTarget, const Kinds& attackTypes,
                                bool isAuto) {
    const QOR_SkillListVO* learned = QOR_SkillDataCenter::instance().getSkillData(skillId);
    // The skill must be learned, usable now and enabled for the automatic battle.
    if (!learned || !learned->canUse() || !learned->Hook()) return false;
    if (!checkHasTarget) return true;
    // A skill without data gets reach 0.
    const float reach = learned->data ? learned->data->attackDis() : 0;
    return _hook.findNearestThing(attackTypes, isAuto, reach, std::nullopt, true, false) != nullptr;
}

float HookStep::InitDefenseHookRange() {
    const auto table = QOR_ConfigManager::getInstance().getJsonTable("global_cfg");
    // The setting is read as an integer and widened to the float that defenseTarget compares with.
    return static_cast<float>(JsonUtil::getInt(table.get(), "hook_defense_range.IntegerValue"));
}
