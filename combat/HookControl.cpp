/*
 * Runs the hero's automatic play. Start and Stop switch the global hooking flag and the frame
 * timer together and announce the change; while it runs, the timer calls OnHooking, which hands
 * the decisions to a HookStep at a limited rate. Target choice goes through findTarget, which
 * keeps or replaces the selection by the rules of isTargetSuit, and move orders are spaced out by
 * hookMoveTo. Much of the state lives in GlobalVar and PlayerData, so the order in which it is
 * written matters.
 */
#include "combat/HookControl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "combat/autobattle/HookStep.h"
#include "combat/autobattle/RobotSpawner.h"
#include "combat/battle/QOR_BaseSkillVO.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/effects/QOR_EffectManager.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/CommonConfig.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/AnData.h"
#include "entities/records/AnKind.h"
#include "entities/records/RoleData.h"
#include "entities/records/SceneObjData.h"
#include "entities/records/UsData.h"
#include "entities/world_objects/CollectItemThing.h"
#include "entities/world_objects/DropItemThing.h"
#include "world/DupType.h"
#include "world/MapUtil.h"
#include "world/WorldMapUtil.h"

namespace {

std::unique_ptr<HookControl>& instanceSlot() {
    // Never destroyed at exit: the controller's removal from the frame timers would reach them
    // after they are gone.
    static auto* slot = new std::unique_ptr<HookControl>();
    return *slot;
}

constexpr const char* kHookStateChange = "HOOK_STATE_CHANGE";
// The selection stays the target up to 15 units away, whatever distance the search uses.
constexpr float kSelectionRangeSqr = 225;
constexpr DupType kBossDupTypes[] = {DupType::eBossDup, DupType::eBossHome, DupType::eBossWild};
constexpr DupType kDefenseDupTypes[] = {DupType::eMingHunDup, DupType::eSwordsmanDup,
                                        DupType::eGVGC};

float realTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

QOR_FrameTimer& timers() {
    return *QOR_FrameTimerManager::getInstance("default");
}

}  // namespace

// Creates the controller on first use and again after a reset, so a reference must not be kept
// across reset.
HookControl& HookControl::Instance() {
    if (!instanceSlot()) instanceSlot() = std::make_unique<HookControl>();
    return *instanceSlot();
}

void HookControl::reset() {
    instanceSlot().reset();
}

// The callback is bound once and stored, so the timer is removed with the same delegate it was
// added with.
HookControl::HookControl()
    : hookingCallback_(engine::Delegate<void()>::bind(this, &HookControl::OnHooking)) {
    RobotSpawner::checkChannel();
    defenseHookRange = HookStep::InitDefenseHookRange();
}

HookControl::~HookControl() {
    // The callback points to this object, so a timer left behind would call into freed memory.
    timers().remove(hookingCallback_);
}

// Rebuilds the skill order by rising cooldown. The two lists run in parallel, so a position found
// among the cooldowns is also the skill's position. upper_bound puts an equal cooldown after those
// already there, which keeps ties in career order: skills A, B, C with cooldowns 5, 3, 5 end up as
// B, A, C.
void HookControl::initSkillListOrder() {
    skillCdOrder.clear();
    std::vector<std::int32_t> cooldowns;
    for (std::int32_t id : QOR_SkillDataCenter::instance().getCareerSkill()) {
        const std::shared_ptr<QOR_BaseSkillVO>& skill = QOR_BaseSkillVO::getBaseSkill(id);
        const std::int32_t cool = skill->cool();
        const auto later = std::upper_bound(cooldowns.begin(), cooldowns.end(), cool);
        const auto at = later - cooldowns.begin();
        cooldowns.insert(later, cool);
        skillCdOrder.insert(skillCdOrder.begin() + at, skill->kid());
    }
}

// A dt of 0 means the task type used last. A new type is stored even while hooking runs, but
// nothing else is repeated then.
void HookControl::Start(std::int32_t dt) {
    if (GlobalVar::MapEditMode) return;
    if (dt == 0) dt = _taskType;
    _taskType = dt;
    if (GlobalVar::hooking) return;
    PlayerData& player = PlayerData::getInstance();
    // With nothing selected, the remembered start selection keeps its earlier value.
    if (player.selectedId() != 0) player.StartHookSelectedId = player.selectedId();
    // The flag changes before the announcement, so listeners that read it find the new state. Stop
    // keeps the same order.
    GlobalVar::hooking = true;
    SetDefenseHookStartPos();
    announce();
    timers().add("OnHooking", 1, 0, hookingCallback_, {}, -1);
}

// Does nothing unless hooking runs. It also clears m_IsHookingBeforeDead, so a caller that stops
// because of a death has to set that mark afterwards.
void HookControl::Stop() {
    if (!GlobalVar::hooking) return;
    PlayerData& player = PlayerData::getInstance();
    player.setSelectedId(0);
    player.HookSelectedId = -1;
    player.StartHookSelectedId = -1;
    _monsterId.reset();
    _protecteId = 0;
    GlobalVar::hooking = false;
    m_IsHookingBeforeDead = false;
    m_CollectState = 0;
    _defenseHookStartPos = {};
    announce();
    timers().remove(hookingCallback_);
}

void HookControl::StopForDead() {
    Stop();
    m_IsHookingBeforeDead = true;
}

void HookControl::CheckRevivedHook() {
    // Starting with 0 resumes the last task type. Start leaves the mark set; the next Stop that
    // takes effect clears it.
    if (m_IsHookingBeforeDead) Start(0);
}

// The early returns for the delay and for an absent hero leave _lastHookTime alone, so a step runs
// on the first tick after the hero is back, provided the delay has passed.
void HookControl::OnHooking() {
    if (realTime() - _lastHookTime < HOOKING_DELAY) return;
    RolePlayer* hero = player();
    if (!hero) return;
    const std::shared_ptr<UsData> record = hero->usData();
    if (record && record->isDead()) {
        Stop();
        m_IsHookingBeforeDead = true;
        return;
    }
    // The time is noted before the step runs, so a change made through resetHookTime during the
    // step isn't overwritten.
    _lastHookTime = realTime();
    HookStep(*this).run();
}

// A negative time replaces the stamp, while zero or more is added to it and so postpones the next
// step: a stamp of 100 and a time of 2 give 102, two seconds later than before. Both cases also
// lift the move delay.
void HookControl::resetHookTime(float time) {
    if (time < 0) {
        _lastHookTime = time;
    } else {
        _lastHookTime += time;
    }
    _lastMoveTime = 0;
}

void HookControl::resetControlTime(float val) {
    _lastMoveTime = 0;
    // The value -1 stands for now; any other value becomes the stamp that the idle wait in
    // checkStartHook counts from.
    _lastControlTime = val == -1 ? realTime() : val;
}

void HookControl::checkStartHook() {
    if (GlobalVar::hooking) return;
    if (realTime() - _lastControlTime < static_cast<float>(CommonConfig::getHookTime())) return;
    // With a wait of 60 and a stamp of 10, hooking starts at 70 and the stamp becomes 11. If Start
    // returned early, as in map edit mode, the next try comes at 71.
    _lastControlTime += 1;
    const std::shared_ptr<RoleData>& hero = PlayerData::getInstance().data();
    // Task type 3 is for a hero below kIdleTaskLevel. Otherwise, or without a record, 0 keeps the
    // last type.
    Start(hero && hero->lvl() < kIdleTaskLevel ? 3 : 0);
}

void HookControl::setCurTarget(std::int64_t tid) {
    PlayerData::getInstance().setSelectedId(tid);
}

void HookControl::SetHookCurTarget(std::int64_t tid) {
    PlayerData& player = PlayerData::getInstance();
    player.HookSelectedId = tid;
    // The target remembered at the start gives way to the new one; -1 is also what Stop leaves
    // here.
    player.StartHookSelectedId = -1;
}

void HookControl::setMonsterTarget(std::optional<std::string> monsterId) {
    _monsterId = std::move(monsterId);
}

void HookControl::setWalkTarget(std::int32_t sceneId, float posx, float posy, std::int64_t targetId,
                                std::int32_t kind, std::int32_t spType) {
    _wtd.initData(sceneId, posx, posy, targetId, kind, spType, 0);
    GlobalVar::walking = true;
    announce();
}

void HookControl::stopWalk(bool clearData) {
    // With clearData false, the walk data stay available after the walk has ended.
    if (clearData) _wtd.clear();
    GlobalVar::walking = false;
    QOR_EffectManager::getInstance().hidemouseEffect();
    announce();
}

// Looks the hero up by id on every call, so the result follows the current world. It is null when
// no thing has that id or the thing isn't a RolePlayer, and callers have to check. The pointer is
// borrowed and doesn't keep the hero alive.
RolePlayer* HookControl::player() {
    const ThingUtil::Entity thing = ThingUtil::instance().getThingById(GlobalVar::roleId);
    return dynamic_cast<RolePlayer*>(thing.get());
}

bool HookControl::inBossDungeon() const {
    return MapUtil::CheckDupType(GlobalVar::duplicateId, kBossDupTypes);
}

void HookControl::SetDupHookPos(float x, float y) {
    if (inBossDungeon()) return;
    dupHookPos = {x, y};
}

void HookControl::SetDefenseHookStartPos() {
    // In other dungeon types, or without a hero, the position stays as it was.
    if (!MapUtil::CheckDupType(GlobalVar::duplicateId, kDefenseDupTypes)) return;
    if (RolePlayer* hero = player()) _defenseHookStartPos = hero->currentPoint();
}

// Both overloads share _lastMoveTime, so an order through one holds back the other until more than
// MOVE_DELAY has passed. The stamp is set even if no hero is found.
void HookControl::hookMoveTo(engine::Vector2 point) {
    if (realTime() - _lastMoveTime <= MOVE_DELAY) return;
    _lastMoveTime = realTime();
    if (RolePlayer* hero = player()) hero->moveTo(point, nullptr);
}

void HookControl::hookMoveTo(std::int32_t mapid, std::int32_t posx, std::int32_t posy,
                             std::int32_t targetid, std::int32_t targettype) {
    if (realTime() - _lastMoveTime <= MOVE_DELAY) return;
    _lastMoveTime = realTime();
    // A map id of 0 means the scene the hero is in.
    if (mapid == 0) mapid = MapUtil::heroScene();
    WorldMapUtil::moveTo(mapid, static_cast<float>(posx), static_cast<float>(posy), targetid,
                         targettype, 0, nullptr, 0);
}

void HookControl::OnMoveToNPC(std::int64_t targetID) {
    walkerNpcId = targetID;
    RobotSpawner::OnMoveToNPC(*this, targetID);
}

void HookControl::AddDummyPlayer(float px, float py, std::int32_t startai) {
    RobotSpawner::AddDummyPlayer(*this, px, py, startai);
}

// Sends the same name to the C++ and Lua listeners. The message carries no state, so they have to
// read what changed themselves.
void HookControl::announce() {
    MsgUtil::callFunc(kHookStateChange);
    MsgUtil::dispatchToLua({engine::Value(kHookStateChange)});
}

// The rules apply in order and the first that decides wins. In the arena anything but the hero
// fits, with no look at safe area or death. Scene objects are judged by subtype, players by the
// hero's PK state and monsters by camp.
bool HookControl::isTargetSuit(AnData& data, bool, bool isBeneficial) const {
    if (MapUtil::CheckDupType(GlobalVar::duplicateId, DupType::eArena)) {
        return data.roleId != GlobalVar::roleId;
    }
    if (GlobalVar::isKillBattleFighting ||
        MapUtil::CheckDupType(GlobalVar::duplicateId, DupType::eGuildWar)) {
        // Those who pass this check still go through the rules below.
        if (data.safeArea || data.isDead() || data.kind == AnKind::MONSTER) return false;
    }
    if (const auto* object = dynamic_cast<const SceneObjData*>(&data)) {
        // Drops and collect points are decided here, ahead of the attack checks; other subtypes go
        // on to them.
        if (object->subType == ActorSceneObjType::eDrop) return true;
        if (object->subType == ActorSceneObjType::eCollect)
            return CheckCollectObjsInHook(data.roleId);
    }
    if (isBeneficial || !data.canBeAttacked()) return false;
    if (data.kind != AnKind::MONSTER) return !data.safeArea && IsTargetSuitByPKState(data);
    const std::int32_t camp = data.camp_id();
    const auto& hero = PlayerData::getInstance().data();
    // A monster without a camp, 0 or less, fits for everyone; one with a camp is spared only by a
    // hero of that camp.
    return camp <= 0 || !hero || camp != hero->camp_id();
}

// State 0 accepts no player, 1 spares the hero's camp, 2 the guild and 3 the team, while 4 accepts
// only players whose pk_num isn't 0. A group id of 0 means no group, so two players who both have
// guild 0 don't spare each other in state 2.
bool HookControl::IsTargetSuitByPKState(AnData& data) const {
    const auto& hero = PlayerData::getInstance().data();
    if (!hero) return false;
    const std::int32_t state = hero->pk_state;
    if (state < 0 || state > 4) return false;
    if (data.kind == AnKind::MONSTER) return true;
    auto* other = dynamic_cast<UsData*>(&data);
    if (data.kind != AnKind::PLAYER || !other) return false;
    switch (state) {
        case 1:
            return other->camp_id() <= 0 || other->camp_id() != hero->camp_id();
        case 2:
            return other->guildId == 0 || other->guildId != hero->guildId;
        case 3:
            return other->teamId == 0 || other->teamId != hero->teamId;
        case 4:
            return other->pk_num != 0;
        default:
            return false;
    }
}

bool HookControl::CheckCollectObjsInHook(std::int64_t roleId) const {
    const std::vector<std::int64_t>& barred = ThingUtil::instance().GetNotCollectObjList();
    if (std::find(barred.begin(), barred.end(), roleId) != barred.end()) return false;
    // The object being collected is refused, so it isn't chosen a second time.
    return roleId != GlobalVar::m_CollectingId;
}

// Returns the role id of the target, or 0 for none. A selection that still fits is kept before any
// search, and a newly found target becomes the selection, so the hero doesn't switch whenever
// something else comes nearer.
std::int64_t HookControl::findTarget(const std::vector<std::int32_t>& targetTypes, bool isAuto,
                                     float dis, const std::optional<std::string>&, bool checkAttack,
                                     bool) {
    RolePlayer* hero = player();
    if (!hero) return 0;
    PlayerData& playerData = PlayerData::getInstance();
    const std::int64_t selected = playerData.selectedId();
    const ThingUtil::Entity current =
        selected > 0 ? ThingUtil::instance().getThingById(selected) : nullptr;
    if (current && current->data()) {
        const std::int32_t kind = current->data()->kind;
        const bool listed =
            std::find(targetTypes.begin(), targetTypes.end(), kind) != targetTypes.end();
        // NPCs and collect points don't hold the selection even when listed. Monsters and players
        // must also be in range and fit: an offset of (9, 12) gives 81 + 144 = 225 and is still
        // kept. Other kinds stay on their kind alone.
        bool keeps = listed && kind != AnKind::NPC && kind != AnKind::COLLECT;
        if (keeps && (kind == AnKind::MONSTER || kind == AnKind::PLAYER)) {
            auto* record = dynamic_cast<AnData*>(current->data().get());
            const engine::Vector2 d = current->currentPoint() - hero->currentPoint();
            keeps = record && d.x * d.x + d.y * d.y <= kSelectionRangeSqr &&
                    isTargetSuit(*record, false, false);
        }
        if (keeps) return selected;
    }
    ThingPlayer* nearest =
        findNearestThing(targetTypes, isAuto, dis, _monsterId, checkAttack, false);
    if (!nearest) return 0;
    playerData.setSelectedId(nearest->data()->roleId);
    return nearest->data()->roleId;
}

// Finds the nearest thing of the listed kinds in one pass. Scene objects and other things have
// separate best candidates, because a usable scene object takes precedence over the rest at the
// end.
ThingPlayer* HookControl::findNearestThing(const std::vector<std::int32_t>& targetTypes, bool,
                                           float dis, const std::optional<std::string>& monsterId,
                                           bool checkAttack, bool) {
    RolePlayer* hero = player();
    if (!hero) return nullptr;
    const ThingUtil& things = ThingUtil::instance();
    // With just two things in the arena, the opponent is returned at once, whatever the distance,
    // kinds or monster filter.
    if (MapUtil::CheckDupType(GlobalVar::duplicateId, DupType::eArena) &&
        things.getAllThings().size() == 2) {
        for (const auto& [id, thing] : things.getAllThings()) {
            if (id != GlobalVar::roleId && dynamic_cast<UserPlayer*>(thing.get()))
                return thing.get();
        }
    }
    const auto listed = [&](std::int32_t kind) {
        return std::find(targetTypes.begin(), targetTypes.end(), kind) != targetTypes.end();
    };
    // Squares keep the order of distances and need no root. A dis of 10 still admits an offset of
    // (6, 8), as 36 + 64 = 100 isn't above the limit.
    const float maxSqr = dis * dis;
    const engine::Vector2 from = hero->currentPoint();
    ThingPlayer* bestScene = nullptr;
    float bestSceneSqr = 0;
    ThingPlayer* best = nullptr;
    float bestSqr = 0;
    for (const auto& [id, thing] : things.getAllThings()) {
        ThingData* record = thing->data().get();
        if (!record || !listed(record->kind) || thing.get() == hero) continue;
        if (monsterId && record->cid() != *monsterId) continue;
        auto* living = dynamic_cast<AnData*>(record);
        // With checkAttack set, a thing whose record isn't an AnData is skipped as well.
        if (checkAttack && !(living && isTargetSuit(*living, false, false))) continue;
        const engine::Vector2 d = thing->currentPoint() - from;
        const float sqr = d.x * d.x + d.y * d.y;
        if (sqr > maxSqr) continue;
        if (record->kind == AnKind::SCENE_OBJ) {
            // Only a drop that can be picked up or a point that can be collected now.
            const auto* drop = dynamic_cast<const DropItemThing*>(thing.get());
            const auto* collect = dynamic_cast<const CollectItemThing*>(thing.get());
            const bool usable =
                (drop && drop->isCanPickup()) || (collect && collect->isCanCollect());
            if (usable && (!bestScene || sqr < bestSceneSqr)) {
                bestScene = thing.get();
                bestSceneSqr = sqr;
            }
            continue;
        }
        if (!best || sqr < bestSqr) {
            best = thing.get();
            bestSqr = sqr;
        }
    }
    // Distance isn't compared between the two: a usable drop 9 units away is returned ahead of a
    // monster 2 units away.
    if (bestScene && listed(AnKind::SCENE_OBJ)) return bestScene;
    return best;
}
