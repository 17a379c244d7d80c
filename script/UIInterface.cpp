/*
 * Carries out the commands and queries that scripts send to the game: casting skills, moving,
 * looking up entities and records, planning routes, spawning client-side objects, changing titles
 * and names, and driving downloads and the camera. Most calls resolve an id through ThingUtil,
 * test the result for its concrete type and then act on it or on its record. The local hero is
 * reached both as an entity, through hero, and as the record in PlayerData, through heroRecord;
 * either can be absent, so callers test first. Absent objects usually give a zero, empty or null
 * answer instead of an error.
 */
#include "script/UIInterface.h"

#include <cmath>
#include <random>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "combat/HookControl.h"
#include "combat/battle/FightControl.h"
#include "combat/battle/QOR_SkillConst.h"
#include "combat/battle/QOR_SkillDataCenter.h"
#include "combat/battle/QOR_SkillListVO.h"
#include "combat/effects/QOR_EffectManager.h"
#include "core/AppFacade.h"
#include "core/GameLoader.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_ContainerUtil.h"
#include "core/RemoteLogSender.h"
#include "data/CommonConfig.h"
#include "data/MyUISettings.h"
#include "data/QOR_ConfigParser.h"
#include "data/TextMgr.h"
#include "engine/core/Log.h"
#include "engine/motion/Tweens.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/living/Pet.h"
#include "entities/player/UserPlayer.h"
#include "entities/records/AnKind.h"
#include "entities/records/QOR_CharData.h"
#include "entities/records/RoleData.h"
#include "entities/records/UsData.h"
#include "entities/world_objects/NpcPlayer.h"
#include "interp/host/ScriptManager.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/QOR_UpdateResourceBackground.h"
#include "resources/SpriteManager.h"
#include "resources/UrlManager.h"
#include "script/ScriptRoleId.h"
#include "sdk/SDKInterface.h"
#include "ui/ConnectingView.h"
#include "ui/TipDialog.h"
#include "ui/UIAniImag.h"
#include "ui/ViewTree.h"
#include "world/CameraControl.h"
#include "world/LogicCenter.h"
#include "world/MapUtil.h"
#include "world/QOR_ExitData.h"
#include "world/QOR_JumpPoint.h"
#include "world/QOR_MapDivider.h"
#include "world/WorldMapUtil.h"

namespace {

// Kill-battle ranks and the titles they show.
constexpr std::pair<std::int32_t, std::int32_t> kKillBattleTitles[] = {{1, 51}, {2, 50}, {3, 49}};
// Hero action slots that forbid taking a seat: everything but a path walk and the landing.
constexpr ActionSlot kSeatBlockingSlots[] = {ActionSlot::STATE_JUMP, ActionSlot::STATE_PRACTIVE,
                                             ActionSlot::STATE_RUSH, ActionSlot::STATE_FIGHT,
                                             ActionSlot::STATE_JOY_MOVE};

// Shorthand for the entity registry, through which the lookups by id below pass.
ThingUtil& things() {
    return ThingUtil::instance();
}

// Gives an empty pointer both when the id is unknown and when the entity has another type, so
// callers cannot tell the two apart. The returned shared_ptr keeps the entity alive while the
// caller uses it, even if the registry drops it meanwhile.
template <typename T>
std::shared_ptr<T> thingAs(std::int64_t id) {
    return std::dynamic_pointer_cast<T>(things().getThingById(id));
}

// The hero entity, when it is the locally controlled one.
std::shared_ptr<RolePlayer> hero() {
    return thingAs<RolePlayer>(GlobalVar::roleId);
}

// Returns a reference to the pointer held by PlayerData, not a new owner. It may be null, and each
// caller checks it before use.
const std::shared_ptr<RoleData>& heroRecord() {
    return PlayerData::getInstance().data();
}

// Riding and seating need the hero free of the map's force, swim, fight and jump states.
bool freeToRide(const UsData& data) {
    return data.map_force_state == 0 && data.map_swim_state == 0 && data.fight_state == 0 &&
           data.map_jump_state == 0;
}

std::shared_ptr<UsData> recordOf(const UserPlayer& player) {
    return player.usData();
}

// True means that the caller must give up, so the call reads as a guard: if (noMap("ReturnMap"))
// return {}. The operation name goes into the log to show which request came too early.
bool noMap(const char* operation) {
    if (MapUtil::mapData) return false;
    engine::Log::error(std::string(operation) + ": no map is loaded");
    return true;
}

// A portal array element as scripts write it.
std::string textOf(const engine::Value& value) {
    switch (value.kind()) {
        case engine::ValueKind::Text:
            return value.asText();
        case engine::ValueKind::Int:
            return std::to_string(value.asInt());
        // Script numbers may arrive as floats even when they are whole, and the integer parser
        // that reads this text must not meet a decimal part. So 12.0 becomes "12", while 2.5
        // becomes "2.500000".
        case engine::ValueKind::Float: {
            const double number = value.asFloat();
            // The 1e15 limit keeps the cast inside the range of int64_t; infinity passes the trunc
            // comparison but is stopped by this limit.
            if (number == std::trunc(number) && std::abs(number) < 1e15) {
                return std::to_string(static_cast<std::int64_t>(number));
            }
            return std::to_string(number);
        }
        case engine::ValueKind::Bool:
            return value.asBool() ? "true" : "false";
        // Any other kind of value turns into empty text rather than an error.
        default:
            return {};
    }
}

// Shared start for the models that scripts add themselves. It draws a fresh id from
// CreateClientRoleId and marks the kind as NONE; the caller adds its own details and registers the
// record.
std::shared_ptr<QOR_CharData> clientRecord(const std::string& cid, std::int32_t sceneId, float x,
                                           float y) {
    auto record = std::make_shared<QOR_CharData>();
    record->scene_id = sceneId;
    record->px = x;
    record->py = y;
    record->roleId = ThingUtil::CreateClientRoleId();
    record->cid(cid);
    record->kind = AnKind::NONE;
    return record;
}

// Nothing is cast while the hero swims.
bool refusedWhileSwimming() {
    const auto& record = heroRecord();
    if (!record || record->map_swim_state != 1) return false;
    engine::Log::info("游泳状态");
    return true;
}

void continueBackgroundDownload() {
    QOR_UpdateResourceBackground::onConfirmContinue2();
}

}  // namespace

UIInterface& UIInterface::instance() {
    // Built on the first call and kept until the program ends, so the state stored in the object,
    // such as playerPos and isNoTipShow, is shared by all users of instance.
    static UIInterface facade;
    return facade;
}

// Common end of the active, basic and jump buttons. It needs both the hero entity and its record,
// and does nothing if either is absent.
void UIInterface::castSkill(std::int32_t skillId, std::int64_t targetId) {
    const auto player = hero();
    if (!player) return;
    const auto record = recordOf(*player);
    if (!record) return;
    // The request goes out only on the change from 0 to fighting. The flag is then set locally at
    // once, so a second cast that still finds it at 1 sends no further request.
    if (record->fight_state == 0) FightControl::reqFightState(1);
    record->fight_state = 1;
    player->setState(false);
    player->fightControl->useSkill(skillId, targetId, false, true);
}

void UIInterface::OnActiveSkillClick(std::int32_t skillId) {
    engine::Log::info("主动技:" + std::to_string(skillId));
    if (refusedWhileSwimming()) return;
    HookControl& hook = HookControl::Instance();
    // The hook controller's timers are reset before the cast, so a skill chosen by hand is already
    // accounted for when the skill is used. The basic attack leaves these timers alone.
    hook.resetControlTime(-1);
    hook.resetHookTime(0.7f);
    castSkill(skillId, PlayerData::getInstance().selectedId());
}

void UIInterface::OnBaseSkillClick() {
    if (refusedWhileSwimming()) return;
    castSkill(PlayerData::getInstance().baseSkill(), PlayerData::getInstance().selectedId());
}

void UIInterface::OnJumpClick() {
    if (refusedWhileSwimming()) return;
    HookControl& hook = HookControl::Instance();
    // Automatic hooking and walking are both stopped before the jump is cast, so neither is still
    // running when the jump begins. The target id is 0 because a jump is not aimed at the selected
    // entity.
    hook.Stop();
    hook.resetControlTime(-1);
    hook.stopWalk(true);
    castSkill(QOR_SkillConst::JUMP_SKILL, 0);
}

// The attack comes from the companion named by the hero record's wuxia_id, not from the hero.
// Nothing happens unless that id resolves to a Pet in the registry.
void UIInterface::OnSwordManSkillClick() {
    const auto player = hero();
    const auto record = player ? recordOf(*player) : nullptr;
    if (!record) return;
    const auto companion = thingAs<Pet>(record->wuxia_id);
    if (!companion) return;
    PlayerData& playerData = PlayerData::getInstance();
    // Held in a local so that the raw pointer passed to reqSkillAttack below stays valid during
    // the call. With no selection, or a selection that is not a ThingPlayer, the attack is sent
    // with a null target.
    const auto target = things().getThingById(playerData.selectedId());
    MsgUtil::dispatchToLua({engine::Value("ON_PLAY_SKILL"), engine::Value(0)});
    FightControl::reqSkillAttack(*companion, 0, kSwordSkillStep,
                                 dynamic_cast<ThingPlayer*>(target.get()));
}

// Takes the CharId form of an id. Other methods here take the decimal form instead, and the two go
// through different ScriptRoleId functions, so they must not be mixed up.
void UIInterface::SetFightTarget(const std::string& charId) {
    HookControl::Instance().setCurTarget(ScriptRoleId::fromCharId(charId));
}

// Builds a whole new entry instead of editing the old one, so use_times goes back to 0 and hooking
// is switched on again. A script that had disabled hooking for the skill has to call
// SetRoleSkillCanHook after this.
void UIInterface::UpdateRoleSkill(std::int32_t skillid, std::int32_t lv, std::int32_t pos) {
    auto entry = std::make_shared<QOR_SkillListVO>();
    entry->skillID(skillid);
    entry->skillLvl(lv);
    entry->use_times = 0;
    entry->pos = pos;
    entry->Hook(true);
    QOR_SkillDataCenter::instance().UpdateSkillData(skillid, std::move(entry));
}

void UIInterface::SetRoleSkillCanHook(std::int32_t skillid, bool can) {
    // A skill without an entry is ignored; UpdateRoleSkill is what supplies entries.
    if (QOR_SkillListVO* entry = QOR_SkillDataCenter::instance().getSkillData(skillid)) {
        entry->Hook(can);
    }
}

void UIInterface::ClearHeroNextSkill() {}

// The hook is started first, then ON_WORLD_REMOVE goes out twice, once through callFunc and once
// through dispatchToLua, because the two calls are separate routes.
void UIInterface::StartHook() {
    HookControl::Instance().Start(0);
    MsgUtil::callFunc("ON_WORLD_REMOVE");
    MsgUtil::dispatchToLua({engine::Value("ON_WORLD_REMOVE")});
}

void UIInterface::StopHook() {
    HookControl::Instance().Stop();
}

void UIInterface::StopWalk(bool clearData) {
    HookControl::Instance().stopWalk(clearData);
}

void UIInterface::StopMove(bool isOnChangeScene) {
    AppFacade::getInstance().sendNotification("PLAYER_STOP");
    // The jump slot is released only for a scene change. An ordinary stop leaves it alone, so a
    // jump in progress is not cut off by this call.
    if (!isOnChangeScene) return;
    if (const auto player = hero())
        player->actionControl.disableActionState(ActionSlot::STATE_JUMP);
}

void UIInterface::ClearAction() {
    if (const auto player = hero()) player->clearAction();
}

void UIInterface::ClearHeroAction() {
    ClearAction();
}

void UIInterface::PlayerMoveTo(std::int32_t roleId, float x, float y) {
    // The path has a single waypoint, so the entity gets the destination alone and no route is
    // planned here. Entities that are not an AnimalPlayer are ignored.
    if (const auto animal = thingAs<AnimalPlayer>(roleId)) animal->walking({{x, y}});
}

void UIInterface::SetPlayerSpeed(std::int32_t roleId, float speed) {
    const auto animal = thingAs<AnimalPlayer>(roleId);
    if (!animal) return;
    if (const auto record = animal->anData()) {
        // The record stores speed as a multiple of the base speed, not as an absolute value. With
        // a base of 200, a speed of 300 is stored as 1.5.
        record->spd(static_cast<double>(speed) / static_cast<double>(CommonConfig::getBaseSpeed()));
    }
}

// Answers false when no mount is chosen, when the map or a fight holds the hero, or when the
// record already carries the chosen mount.
bool UIInterface::RideMount() {
    const auto player = hero();
    if (!player || GlobalVar::mountId == 0) return false;
    const auto record = recordOf(*player);
    if (!record || !freeToRide(*record) || record->mountsData == GlobalVar::mountId) return false;
    return true;
}

// Adds two tests to those in freeToRide: the global fighting flag and the action slots in
// kSeatBlockingSlots. One active slot from that list is enough for a refusal.
bool UIInterface::RideSeat() {
    if (GlobalVar::fighting) return false;
    const auto player = hero();
    if (!player) return false;
    const auto record = recordOf(*player);
    if (!record || !freeToRide(*record)) return false;
    for (ActionSlot slot : kSeatBlockingSlots) {
        if (player->actionControl.isDoingAction(slot)) return false;
    }
    return true;
}

void UIInterface::OffSeat() {
    const auto player = hero();
    if (!player || player->getRideState() != RideState::Sit) return;
}

// The hero getters from here on answer 0 or empty text while no record is loaded, so a script sees
// the same 0 for a hero with no health and for a hero not yet loaded.
std::int32_t UIInterface::GetHp() {
    const auto& record = heroRecord();
    return record ? record->hp() : 0;
}

std::int32_t UIInterface::GetMaxHp() {
    const auto& record = heroRecord();
    return record ? record->maxHp() : 0;
}

std::int32_t UIInterface::GetDuplicateId() {
    const auto& record = heroRecord();
    return record ? record->duplicateId : 0;
}

std::int32_t UIInterface::GetPkState() {
    const auto& record = heroRecord();
    return record ? record->pk_state : 0;
}

std::string UIInterface::GetPlayerCharId() {
    const auto& record = heroRecord();
    return record ? record->CharId() : std::string();
}

// Also refreshes the playerPos member, so that field holds the position of the last call and not a
// live one.
engine::Vector2 UIInterface::GetPlayerPos() {
    const auto& record = heroRecord();
    playerPos = record ? engine::Vector2{record->px, record->py} : engine::Vector2{};
    return playerPos;
}

// Converts between the two id forms: decimal text goes in and CharId text comes out, which is what
// methods such as SetFightTarget expect.
std::string UIInterface::GetCharIdByRoleId(const std::string& roleId) {
    const auto thing = things().getThingById(ScriptRoleId::fromDecimal(roleId));
    if (!thing || !thing->data()) return {};
    return thing->data()->CharId();
}

// A missing entity gives the zero vector, which looks the same as an entity standing at the
// origin. This reads the entity's current point, whereas GetPlayerPos reads the stored record.
engine::Vector2 UIInterface::GetPosByRoleId(const std::string& roleId) {
    const auto thing = things().getThingById(ScriptRoleId::fromDecimal(roleId));
    return thing ? thing->currentPoint() : engine::Vector2{};
}

std::shared_ptr<AnData> UIInterface::GetAWBossData(const std::string& charId) {
    const auto animal = thingAs<AnimalPlayer>(ScriptRoleId::fromCharId(charId));
    return animal ? animal->anData() : nullptr;
}

bool UIInterface::IsPlayerDie(std::int64_t roleId) {
    const auto player = thingAs<UserPlayer>(roleId);
    const auto record = player ? player->anData() : nullptr;
    // An unknown id, an entity that is not a player and a player without a record all count as
    // dead, so a player who has left the view answers true.
    return !record || record->hp() <= 0;
}

bool UIInterface::IsInArea(engine::Vector2 myPos, engine::Vector2 targetPos, float distance) {
    // The limit is inclusive: two points exactly distance apart are in the area.
    return engine::Vector2::distance(myPos, targetPos) <= distance;
}

std::int32_t UIInterface::GetMonsterSpawnCount(std::int32_t sceneId, std::int32_t protoId) {
    const auto* spawns = QOR_ConfigParser::getInstance().GetMonsterSpawnList(sceneId, protoId);
    return spawns ? static_cast<std::int32_t>(spawns->size()) : 0;
}

engine::Vector2 UIInterface::GetMonsterBornPos(std::int32_t sceneId, std::int32_t protoId) {
    const auto* spawns = QOR_ConfigParser::getInstance().GetMonsterSpawnList(sceneId, protoId);
    // The first spawn record stands for the whole group. A missing or empty list gives the zero
    // vector.
    if (!spawns || spawns->empty()) return {};
    return {spawns->front().px, spawns->front().py};
}

// An unknown scene gives nullopt, while a known scene without NPCs gives an empty list. The
// pointers refer to records that the parser owns, so they must not be deleted or kept beyond the
// parser's table.
std::optional<std::vector<const NpcSpwanVo*>> UIInterface::GetSceneNpcData(std::int32_t sceneId) {
    QOR_ConfigParser& parser = QOR_ConfigParser::getInstance();
    const auto& scenes = parser.GetNpcSpwanDic();
    const auto scene = scenes.find(sceneId);
    if (scene == scenes.end()) return std::nullopt;
    std::vector<const NpcSpwanVo*> records;
    // The separate order list decides the sequence of the result, not the dictionary. Each id in
    // it must also exist in the scene's table, because at throws for a key that is absent.
    for (std::int32_t protoId : parser.GetNpcSpwanOrder(sceneId)) {
        records.push_back(&scene->second.at(protoId));
    }
    return records;
}

engine::Vector2 UIInterface::GetNpcPos(std::int32_t sceneId, std::int32_t npcId) {
    const auto records = GetSceneNpcData(sceneId);
    if (!records) return {};
    for (const NpcSpwanVo* record : *records) {
        // The first record with a matching protoid wins if an NPC is listed more than once.
        if (record->protoid == npcId) return {record->px, record->py};
    }
    return {};
}

// Works like GetSceneNpcData, with exits keyed by their target: nullopt for an unknown scene, and
// pointers into the parser's own table.
std::optional<std::vector<const ExitSpwanVo*>> UIInterface::GetSceneExitData(std::int32_t sceneId) {
    QOR_ConfigParser& parser = QOR_ConfigParser::getInstance();
    const auto& scenes = parser.GetExitSpwanDic();
    const auto scene = scenes.find(sceneId);
    if (scene == scenes.end()) return std::nullopt;
    std::vector<const ExitSpwanVo*> records;
    for (std::int32_t target : parser.GetExitSpwanOrder(sceneId)) {
        records.push_back(&scene->second.at(target));
    }
    return records;
}

engine::Vector2 UIInterface::ReturnMap() {
    if (noMap("ReturnMap")) return {};
    return {static_cast<float>(MapUtil::mapData->gridWidth),
            static_cast<float>(MapUtil::mapData->gridHeight)};
}

// A walkable point comes back unchanged; otherwise the map searches for a walkable one nearby.
// Without a map the answer is the zero vector, so it is no proof of a valid position.
engine::Vector2 UIInterface::CheckwalkPoint(engine::Vector2 point) {
    if (noMap("CheckwalkPoint")) return {};
    if (MapUtil::canWalk(point.x, point.y)) return point;
    return MapUtil::findNearCanWalkPoint(point);
}

// Plans only the part of a journey that lies in the hero's present scene. For another scene the
// route ends at the exit to the next scene on the way, and end is not used, so the caller has to
// ask again after each change of scene.
std::optional<std::vector<engine::Vector2>> UIInterface::GetGoPoint(std::int32_t mapid,
                                                                    engine::Vector2 start,
                                                                    engine::Vector2 end) {
    if (noMap("GetGoPoint")) return std::nullopt;
    const auto& record = heroRecord();
    if (!record) return std::nullopt;
    const std::int32_t heroScene = record->scene_id;
    if (mapid == heroScene) {
        // The target is tested first in the same-scene case, because end comes straight from the
        // caller.
        if (!MapUtil::canWalk(end.x, end.y)) return std::nullopt;
        return ReturnPonitList(start, end);
    }
    const auto chain = WorldMapUtil::findMapPath(heroScene, mapid);
    if (!chain || chain->empty()) return std::nullopt;
    // The first element of the chain is the next scene to enter. If the hero is in scene 1 and the
    // chain is 2, 3, the exit from 1 to 2 is looked up.
    const auto exit = WorldMapUtil::getExitPoint(heroScene, chain->front());
    if (!exit) {
        engine::Log::error("找不到跳转点: protoid:" + std::to_string(heroScene) +
                           " sceneid:" + std::to_string(chain->front()));
        return std::nullopt;
    }
    return ReturnPonitList(start, {exit->posX, exit->posY});
}

// Works in two passes: it first joins the legs between the areas of the map into raw, then spaces
// the points out by about kRouteStep. The result is nullopt when no leg produced a point.
std::optional<std::vector<engine::Vector2>> UIInterface::ReturnPonitList(engine::Vector2 start,
                                                                         engine::Vector2 end) {
    std::vector<engine::Vector2> raw;
    std::vector<engine::Vector2> leg;
    auto walk = [&](engine::Vector2 from, engine::Vector2 to) {
        // A leg that cannot be walked adds nothing, and the remaining legs are still tried.
        if (MapUtil::gotoPoint(from, to, leg)) raw.insert(raw.end(), leg.begin(), leg.end());
    };
    QOR_MapDivider& divider = QOR_MapDivider::instance();
    const auto hops = divider.findPath(MapUtil::getAreaType(start.x, start.y),
                                       MapUtil::getAreaType(end.x, end.y));
    // No hops means that no jump is needed or known between the two areas, so one direct leg is
    // tried.
    if (!hops || hops->empty()) {
        walk(start, end);
    } else {
        engine::Vector2 at = start;
        for (const LinkStruct& hop : *hops) {
            const QOR_JumpPoint* jump = divider.getJumpPointData(hop.jumpPointKey);
            // A chain through a jump point the map does not hold cannot be followed.
            if (!jump) return std::nullopt;
            // Each hop walks to the near side of the jump point and continues from its landing
            // point. The jump itself adds no leg, so raw goes from the point before it to the
            // first point after the landing.
            walk(at, {jump->posX, jump->posY});
            at = {jump->targetX, jump->targetY};
        }
        walk(at, end);
    }
    if (raw.empty()) return std::nullopt;

    std::vector<engine::Vector2> route{raw.front()};
    engine::Vector2 reference = raw.front();
    for (std::size_t i = 1; i < raw.size(); ++i) {
        const engine::Vector2 point = raw[i];
        // Truncation rounds the number of steps down, so each step is at least kRouteStep long and
        // less than twice that. A gap of 3.5 route steps gives 3 equal steps: two points in
        // between and then the raw point.
        const auto steps =
            static_cast<std::int32_t>(engine::Vector2::distance(reference, point) / kRouteStep);
        // A point closer than one step is dropped and reference stays where it was, so several
        // short moves add up until they are long enough. This applies to the last raw point too.
        if (steps == 0) continue;
        const engine::Vector2 step = (point - reference) / static_cast<float>(steps);
        // Starts at 1 and stops before steps because the reference is already in the route and the
        // raw point is added exactly afterwards, without rounding drift.
        for (std::int32_t k = 1; k < steps; ++k) {
            route.push_back(reference + step * static_cast<float>(k));
        }
        route.push_back(point);
        reference = point;
    }
    return route;
}

// Decides whether another player may be attacked under the hero's current pk_state. Entities that
// are not players, and a hero without a record, always give false.
bool UIInterface::CheckTargetSuitByPKState(ThingData& data) {
    if (data.kind != AnKind::PLAYER) return false;
    auto* other = dynamic_cast<UsData*>(&data);
    const auto& self = heroRecord();
    if (!other || !self) return false;
    switch (self->pk_state) {
        case 0:
        case 1:
            // A camp id above 0 settles the question by itself: only a different camp is a target.
            // Players without a camp are targets when their own pk_state is not 0.
            if (other->camp_id() > 0) return other->camp_id() != self->camp_id();
            return other->pk_state != 0;
        case 2:
            // A guild id of 0 means no guild, so two players without one are still targets for
            // each other instead of counting as members of the same guild. The team case below
            // follows the same rule.
            return other->guildId == 0 || other->guildId != self->guildId;
        case 3:
            return other->teamId == 0 || other->teamId != self->teamId;
        case 4:
            return other->pk_num != 0;
        case 5:
            return other->serverId != self->serverId;
        default:
            return false;
    }
}

// Collects the records of the players in view that pass CheckTargetSuitByPKState, leaving out the
// hero. Without a hero record that check refuses everyone, so the list is empty.
std::vector<std::shared_ptr<ThingData>> UIInterface::GetPlayerList() {
    std::vector<std::shared_ptr<ThingData>> players;
    const auto& self = heroRecord();
    const std::int64_t selfId = self ? self->roleId : 0;
    for (const auto& [id, thing] : things().getAllThings()) {
        if (!dynamic_cast<UserPlayer*>(thing.get())) continue;
        const std::shared_ptr<ThingData>& record = thing->data();
        if (!record || record->roleId == selfId || !CheckTargetSuitByPKState(*record)) continue;
        players.push_back(record);
    }
    return players;
}

// Picks one random player among those for whom the script's check answers false; true means that
// the player is to be skipped. The check receives the CharId, while the result is the role id as
// decimal text, or empty text when nobody is left.
std::string UIInterface::GetSXTarget(const engine::LuaFunction& checkFunc) {
    // The script may change the registry while it runs, so the walk goes over a copy.
    std::vector<std::pair<std::int64_t, std::string>> candidates;
    for (const auto& [id, thing] : things().getAllThings()) {
        if (!dynamic_cast<AnimalPlayer*>(thing.get())) continue;
        const std::shared_ptr<ThingData>& record = thing->data();
        if (!record || record->kind != AnKind::PLAYER || record->roleId == GlobalVar::roleId) {
            continue;
        }
        candidates.emplace_back(record->roleId, record->CharId());
    }
    std::vector<std::int64_t> kept;
    for (const auto& [roleId, charId] : candidates) {
        const engine::Value argument(charId);
        const std::vector<engine::Value> results = checkFunc.call({&argument, 1});
        // The answer must be a real boolean: nil, a number or no result at all raises an
        // exception, which ends the search without a pick.
        if (results.empty() || results.front().kind() != engine::ValueKind::Bool) {
            throw std::invalid_argument("GetSXTarget: the check must answer a boolean");
        }
        if (!results.front().asBool()) kept.push_back(roleId);
    }
    if (kept.empty()) return {};
    std::mt19937 random(std::random_device{}());
    // Both bounds are included, so the upper one is size minus 1. The test for an empty list above
    // has to come first, since 0 minus 1 would wrap to a huge unsigned value.
    std::uniform_int_distribution<std::size_t> pick(0, kept.size() - 1);
    return std::to_string(kept[pick(random)]);
}

// Expects a list with the name at index 0, six whole numbers at 1 to 6 and the shadow flag at 7;
// further values are ignored. The length and the flag are checked before any record is made, so a
// rejected list leaves nothing behind.
void UIInterface::CreateSceneExitObj(const engine::Value::Array& list) {
    if (list.size() < 8) throw std::invalid_argument("CreateSceneExitObj: fewer than 8 values");
    if (list[7].kind() != engine::ValueKind::Bool) {
        throw std::invalid_argument("CreateSceneExitObj: the shadow flag is not a boolean");
    }
    std::int32_t numbers[6];
    for (std::size_t i = 1; i <= 6; ++i) {
        // Indexes shift by one: list[1] lands in numbers[0], which is the role id, and list[6] in
        // numbers[5].
        numbers[i - 1] = ScriptRoleId::int32FromDecimal(textOf(list[i]));
    }
    auto record = std::make_shared<QOR_ExitData>();
    record->roleId = numbers[0];
    record->sceneId = numbers[1];
    record->kind = AnKind::EXIT;
    record->category("sceneeffect");
    record->srcCid("chuansong");
    // Positions arrive as hundredths in whole numbers, so 1250 becomes 12.5.
    record->px = static_cast<float>(numbers[2]) * 0.01f;
    record->py = static_cast<float>(numbers[3]) * 0.01f;
    record->targetX = static_cast<float>(numbers[4]) * 0.01f;
    record->targetY = static_cast<float>(numbers[5]) * 0.01f;
    record->nickname(textOf(list[0]));
    record->showShadow = list[7].asBool();
    things().addExitEffect(record);
}

// The id comes from the client's own generator and is returned as 32 bits, the width that
// PlayerMoveTo, SetPlayerSpeed and RemoveBoat accept.
std::int32_t UIInterface::AddCharModel(const std::string& cid, const std::string& nickName,
                                       std::int32_t sceneId, std::int32_t px, std::int32_t py,
                                       std::int32_t dir, float spd) {
    auto record = clientRecord(cid, sceneId, static_cast<float>(px), static_cast<float>(py));
    record->nickname(nickName);
    record->spd(spd);
    record->dir = dir;
    things().addAnimal(record);
    return static_cast<std::int32_t>(record->roleId);
}

std::int32_t UIInterface::AddSwimmer(const std::string& cid, const std::string& nickName,
                                     std::int32_t sceneId, float x, float y) {
    auto record = clientRecord(cid, sceneId, x, y);
    record->nickname(nickName);
    // The state is set before the entity is added, so the entity is created from a record that
    // already says it swims. The ride state belongs to the entity and can only be set afterwards.
    record->map_swim_state = 1;
    things().addAnimal(record)->setRideState(RideState::Swim);
    return static_cast<std::int32_t>(record->roleId);
}

std::int32_t UIInterface::AddSwimBoat(const std::string& selfGlobalId,
                                      const std::string& otherGlobalId, const std::string& cid,
                                      std::int32_t sceneId) {
    const std::int64_t selfId = ScriptRoleId::fromCharId(selfGlobalId);
    const std::int64_t otherId = ScriptRoleId::fromCharId(otherGlobalId);
    const auto self = things().getThingById(selfId);
    // Both swimmers have to be in the registry, otherwise no boat is made and 0 is returned. The
    // boat starts at the position of the first one.
    if (!self || !things().getThingById(otherId)) return 0;
    const engine::Vector2 at = self->currentPoint();
    auto record = clientRecord(cid, sceneId, at.x, at.y);
    record->nickname(std::string());
    things().addSwimBoatTing(record, selfId, otherId);
    return static_cast<std::int32_t>(record->roleId);
}

// Keeps the id given by the caller instead of drawing a client id, which is why clientRecord is
// not used. The same id, cut to 32 bits, is returned.
std::int32_t UIInterface::AddBossDeadObj(std::int64_t roleid, const std::string& cid,
                                         std::int32_t time, std::int32_t x, std::int32_t y) {
    auto record = std::make_shared<QOR_CharData>();
    record->px = static_cast<float>(x);
    record->py = static_cast<float>(y);
    record->roleId = roleid;
    record->cid(cid);
    record->RefreshTime = time;
    record->kind = AnKind::NONE;
    record->category("monster");
    things().addBossDeadThing(record);
    return static_cast<std::int32_t>(roleid);
}

void UIInterface::RemoveBoat(std::int32_t roleId) {
    things().removeThing(roleId);
}

// Takes the id as decimal text, unlike RemoveBoat, which takes it as a number; both end in the
// same registry call.
void UIInterface::RemoveThing(const std::string& roleId) {
    things().removeThing(ScriptRoleId::fromDecimal(roleId));
}

// The effect is always tied to the hero, so nothing is played while the hero entity is absent.
void UIInterface::PlayEffect(const std::string& eid, float posX, float posY) {
    if (const auto player = hero()) {
        QOR_EffectManager::getInstance().playActionEffect(player, eid, posX, posY, nullptr);
    }
}

void UIInterface::StopEffect(const std::string& eid) {
    QOR_EffectManager::getInstance().removeSkillEffect(eid);
}

// Returns the first obstacle found, in a fixed order: no hero, in a boat, not swimming, busy. A
// hero who is in a boat and also busy therefore reports eInBoat.
std::int32_t UIInterface::CanPlayDiving() {
    const auto player = hero();
    if (!player) return eNoHero;
    if (player->IsInBoat()) return eInBoat;
    const auto& record = heroRecord();
    if (!record || record->map_swim_state != 1) return eNotSwimming;
    const QOR_AnimatorControl* animator = player->animationControl();
    // A hero without an animator counts as having action 0, which does not block the dive.
    const std::int32_t action = animator ? animator->GetPlayerAction() : 0;
    if (action != 0 && action != 30000) return eBusy;
    return eCanDive;
}

void UIInterface::PlayDiving(const std::string& globalId, std::int32_t type) {
    const auto thing = things().getThingById(ScriptRoleId::fromCharId(globalId));
    if (!thing) return;
    auto* animal = dynamic_cast<AnimalPlayer*>(thing.get());
    if (!animal) {
        // The typeid is taken from the dereferenced entity so that the log shows its actual class
        // and not the base class of the pointer.
        engine::Log::error("类型转换不对？" + globalId + " " + typeid(*thing).name());
        return;
    }
    // The jump goes to the entity's own current point, so it does not change place. The forced
    // action comes after it, with 11 for type 1 and 12 for all other types.
    animal->jumpTo(animal->currentPoint(), 6, 7, -1, -1);
    animal->forceUpdate(type == 1 ? 11 : 12, false, 1, 0, false);
}

void UIInterface::SetPlayerForceUpdate(std::int32_t roleId, std::int32_t action, bool isForce,
                                       std::int32_t playTime, std::int32_t endAction,
                                       bool resetAct) {
    if (const auto thing = things().getThingById(roleId)) {
        thing->forceUpdate(action, isForce, playTime, endAction, resetAct);
    }
}

// Turns decimal text into an id and leaves the work to the numeric overload.
void UIInterface::SetThingParent(const std::string& strRoleId,
                                 const std::optional<std::string>& parentName) {
    SetThingParent(ScriptRoleId::fromDecimal(strRoleId), parentName);
}

void UIInterface::SetThingParent(std::int64_t roleId,
                                 const std::optional<std::string>& parentName) {
    const auto thing = things().getThingById(roleId);
    if (!thing || !thing->gRoot()) return;
    engine::Transform* root = thing->gRoot()->transform();
    // No name at all means that the entity is detached from its parent. A name for which no
    // container is found leaves the present parent in place.
    if (!parentName) {
        root->setParent(nullptr, false);
        return;
    }
    if (engine::GameObject* container = QOR_ContainerUtil::getConainer(*parentName)) {
        root->setParent(container->transform(), false);
    }
}

void UIInterface::SetContenterActive(const std::string& name, bool bActive) {
    if (engine::GameObject* container = QOR_ContainerUtil::getConainer(name)) {
        container->setActive(bActive);
    }
}

// Only entities of type NpcPlayer react; an NPC that is not in the registry is ignored and the
// state is not stored for later.
void UIInterface::SetNpcState(std::int32_t npcId, std::int32_t state) {
    if (const auto npc = thingAs<NpcPlayer>(npcId)) npc->SetTaskState(state);
}

void UIInterface::SetMyName(const std::string& name) {
    const auto thing = things().getThingById(GlobalVar::roleId);
    if (!thing || !thing->data()) return;
    thing->data()->nickname(name);
    // The name is written to the record first because the refresh comes from the entity and has to
    // find the new value.
    thing->refreshName();
}

void UIInterface::SetThingName(const std::string& roldId, const std::string& name) {
    const std::int64_t id = ScriptRoleId::fromCharId(roldId);
    if (const auto thing = things().getThingById(id); thing && thing->data()) {
        thing->data()->nickname(name);
        thing->refreshName();
        return;
    }
    // An entity may still be waiting in the delay list and have no display yet. Its queued record
    // takes the new name, and no refresh is needed.
    if (const auto queued = things().getInDelayList(id)) queued->nickname(name);
}

// Looks in two places: the entities in view first, then the actor data in LogicCenter. If the id
// is in view, the second place is not consulted, even when the entity is not a player.
void UIInterface::SetServerIdToPlayerInView(const std::string& charId, std::int32_t nServerId) {
    const std::int64_t id = ScriptRoleId::fromCharId(charId);
    if (const auto thing = things().getThingById(id)) {
        if (auto* player = dynamic_cast<UserPlayer*>(thing.get())) {
            if (const auto record = player->usData()) record->serverId = nServerId;
        }
        return;
    }
    const auto record = LogicCenter::Instance().getActorData(id);
    if (!record) {
        engine::Log::error("找不到角色对象：roldId" + std::to_string(id));
        return;
    }
    if (auto* player = dynamic_cast<UsData*>(record.get())) player->serverId = nServerId;
}

void UIInterface::StartCollectCallBack(std::int32_t nRet, const std::string& charId) {
    const std::int64_t id = ScriptRoleId::fromCharId(charId);
    // Only a result of 0 records the target being collected; another result leaves the earlier id
    // as it was.
    if (nRet == 0) GlobalVar::m_CollectingId = id;
}

void UIInterface::FinishCollectCallBack(std::int32_t, const std::string& charId) {
    ScriptRoleId::fromCharId(charId);
}

void UIInterface::LeaveInCollectingCallBack(const std::string& charId) {
    // A notice about a different target is ignored, so a late message cannot clear a newer
    // collection. The value -1 stands for no collection.
    if (ScriptRoleId::fromCharId(charId) == GlobalVar::m_CollectingId) {
        GlobalVar::m_CollectingId = -1;
    }
}

std::optional<std::string> UIInterface::CallHotFix(const std::string& classname,
                                                   const std::string& functionname,
                                                   const std::string& param) {
    return ScriptManager::Instance().CallForLua(classname, functionname, param);
}

void UIInterface::SetGameLoaderState(std::int32_t nState) {
    // The state is dropped without a message when there is no loader.
    if (GameLoader* loader = GameLoader::Instance()) loader->LoadState(nState);
}

void UIInterface::SetRemoteLog(const std::string& ip, std::int32_t port) {
    // The text "file" is a switch and not an address. With it the port only turns file logging on
    // or off, so 1 enables it and 0 disables it, while the UDP settings stay untouched.
    if (ip == "file") {
        engine::Log::info("开启文本日志");
        RemoteLogSender::IsLogToFile = port > 0;
        return;
    }
    // A port of 0 or less turns sending off, yet the address and port are still stored.
    RemoteLogSender::SendUDP = port > 0;
    RemoteLogSender::IpAddress = ip;
    RemoteLogSender::Port = port;
    engine::Log::info("开启日志发送");
}

bool UIInterface::loadWithoutWifi() const {
    return UrlManager::loadWithOutWIFI;
}

void UIInterface::loadWithoutWifi(bool value) {
    // The flag is stored before the download is resumed or paused, so code that reads it during
    // either call sees the new choice.
    UrlManager::loadWithOutWIFI = value;
    if (value) {
        continueBackgroundDownload();
    } else {
        QOR_UpdateResourceBackground::pauseToUpdate();
    }
}

// Asks once whether the download may go on without Wi-Fi. The question is skipped on Wi-Fi, while
// a background update is running or finished, or once permission has been given.
void UIInterface::showLoadConfirm() {
    if (SDKInterface::IsWifi() || !isNoTipShow) return;
    if (QOR_AutoUpdateUtil::isUpdatingBgOver || QOR_AutoUpdateUtil::isUpdatingBg ||
        UrlManager::loadWithOutWIFI) {
        return;
    }
    // Cleared only when the dialog is really shown, so the earlier returns do not use up the one
    // question. It is not set again on cancel, and the second callback is empty, so refusing
    // changes nothing else.
    isNoTipShow = false;
    TipDialog::Show(TextMgr::getUITranslation("是否允许加载完整游戏资源？"),
                    VoidCallback::bind(this, &UIInterface::onConfirmDownload), {},
                    TextMgr::getUITranslation("确定"), TextMgr::getUITranslation("取消"), 2, 1, 1,
                    420, 250);
}

// Has the same effect as setting loadWithoutWifi to true.
void UIInterface::onConfirmDownload() {
    UrlManager::loadWithOutWIFI = true;
    continueBackgroundDownload();
}

void UIInterface::ShowConnectingView(const std::string& tip, float autohide) {
    ConnectingView::Show(tip, autohide);
}

void UIInterface::HideConnectingView() {
    ConnectingView::Hide();
}

// Moves the camera by reading its targetPos and feeding each intermediate point to lookAt. Without
// a camera controller an empty handle is returned, which the caller has to expect.
engine::TweenHandle UIInterface::DOCameraPosition(engine::Vector2 endValue, float duration,
                                                  bool snapping) {
    CameraControl* camera = CameraControl::Instance();
    if (!camera) {
        engine::Log::error("DOCameraPosition: no camera controller");
        return {};
    }
    // The tween can outlive the camera, for example across a scene change, so the lambdas hold a
    // weak reference. Once the camera is gone, the getter answers zero and the setter does
    // nothing.
    engine::Ref<CameraControl> weak(camera);
    auto getter = [weak] { return weak ? weak->targetPos : engine::Vector2{}; };
    auto setter = [weak](engine::Vector2 point) {
        if (weak) weak->lookAt(point.x, point.y);
    };
    engine::TweenHandle handle =
        engine::Tweens::to<engine::Vector2>(getter, setter, endValue, duration, camera);
    handle.setTarget(camera->transform());
    if (snapping) handle.setSnapping(true);
    return handle;
}

void UIInterface::PlayerPopText(std::int64_t roleId, const std::string& des, float duration) {
    if (const auto thing = things().getThingById(roleId)) thing->PopText(des, duration);
}

void UIInterface::AnimalShowState(std::int64_t roleId) {
    const auto animal = thingAs<AnimalPlayer>(roleId);
    if (!animal) return;
    animal->setHpBarState(false);
    animal->settitletext(false);
}

// Gives the three leaders their rank titles and returns players who dropped out to their own
// title. Empty text means that a rank has no holder and is read as 0.
void UIInterface::SetKillBattleTitle(const std::string& first, const std::string& second,
                                     const std::string& third) {
    auto read = [](const std::string& text) {
        return text.empty() ? 0 : ScriptRoleId::fromCharId(text);
    };
    const std::int64_t holders[] = {read(first), read(second), read(third)};
    auto& table = things().KBTitleList;
    std::vector<std::int64_t> previous;
    for (const auto& [rank, id] : table) {
        // The former holders are collected before the table is overwritten. With A, B, C in the
        // table and B, A, D as the new leaders, only C is collected, because A and B still hold a
        // rank.
        if (id != 0 && id != holders[0] && id != holders[1] && id != holders[2]) {
            previous.push_back(id);
        }
    }
    for (std::size_t i = 0; i < std::size(kKillBattleTitles); ++i) {
        const auto [rank, title] = kKillBattleTitles[i];
        // The title and the table entry change only if the holder is in view as a UserPlayer. The
        // first holder gets rank 1 and title 51.
        if (const auto player = thingAs<UserPlayer>(holders[i])) {
            player->setTitle(title);
            table[rank] = holders[i];
        }
    }
    for (std::int64_t id : previous) {
        // A former holder who is out of view is skipped, since there is no entity to show a title
        // on.
        const auto player = thingAs<UserPlayer>(id);
        if (player && player->data()) player->setTitle(player->data()->titleId);
    }
}

// Returns every player in view to the titleId of its own record, not only the leaders.
void UIInterface::CloseKillBattleTitle() {
    for (const auto& [id, thing] : things().getAllThings()) {
        auto* player = dynamic_cast<UserPlayer*>(thing.get());
        if (player && player->data()) player->setTitle(player->data()->titleId);
    }
}

// Changes the title shown on the entity and leaves titleId in the record alone, which is why
// CloseKillBattleTitle can bring the old title back.
void UIInterface::SetTemporaryTitle(const std::string& globalId, std::int32_t titleId) {
    if (const auto player = thingAs<UserPlayer>(ScriptRoleId::fromCharId(globalId))) {
        player->setTitle(titleId);
    }
}

void UIInterface::setAllHeadContainer(bool bShow) {
    for (const auto& [id, thing] : things().getAllThings()) {
        if (auto* player = dynamic_cast<UserPlayer*>(thing.get())) player->setHeadContainer(bShow);
    }
}

// The image is left as it is when the table, the image or the row for def is absent.
void UIInterface::SetEmoj(UIAniImag* image, const std::string& def) {
    const auto* table = QOR_ConfigParser::getInstance().GetEmojParse();
    if (!table || !image) return;
    const auto row = table->find(def);
    if (row == table->end()) return;
    const QOR_EmojVo& vo = row->second;
    UIAniImag::SpriteList frames;
    const auto atlas = MyUISettings::newemoj();
    for (std::int32_t i = 0; i < vo.Count; ++i) {
        auto sprite = SpriteManager::find(atlas, vo.Def);
        if (!sprite) {
            engine::Log::error("emoj 不存在：" + vo.Def);
            continue;
        }
        frames.push_back(std::move(sprite));
    }
    // Time is divided by 1000 as a float, so 250 gives 0.25; integer division would give 0.
    image->SetEmoj(std::move(frames), static_cast<float>(vo.Time) / 1000.0f);
}

// Follows the chain from the view tree to the loading layer, its child called mask and the image
// on it. Each step passes on null when the one before it failed, so the call has no effect until
// the whole chain exists.
void UIInterface::SetLockScreenAlpha(float alpha) {
    ViewTree* tree = ViewTree::Instance();
    engine::GameObject* layer = tree ? tree->GetLayer(ViewTreeLayer::LoadingLayer) : nullptr;
    engine::Transform* mask = layer ? layer->transform()->find("mask") : nullptr;
    auto* image = mask ? mask->gameObject()->getComponent<engine::Image>() : nullptr;
    // The colour is replaced as a whole, so the mask turns black whatever tint it had, and only
    // alpha comes from the caller.
    if (image) image->setColor({0, 0, 0, alpha});
}
