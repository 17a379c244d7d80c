/*
 * Sends the hero to a destination by choosing between a walk in the current scene and a route
 * through exits. moveTo is the common entry, also for moveToForLua and checkFlyDis: it records the
 * walk target, then calls moveInScene, or findMapPath followed by moveAcrossScenes. A longer trip
 * is a linked chain of arrival actions, built completely before the hero takes a step, with
 * finalAction supplying its end. The planners and the scene table are static caches that last
 * until reset.
 */
#include "world/WorldMapUtil.h"

#include <bit>
#include <charconv>
#include <stdexcept>

#include "combat/HookControl.h"
#include "combat/autobattle/QOR_HookMonsterAction.h"
#include "core/GlobalVar.h"
#include "data/CommonConfig.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigParser.h"
#include "engine/core/Log.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/hero/QOR_ArriveCallBackAction.h"
#include "entities/hero/QOR_MoveArriveAction.h"
#include "entities/hero/QOR_MoveToNpcAction.h"
#include "entities/hero/QOR_TalkArriveAction.h"
#include "entities/hero/QOR_WaitArriveAction.h"
#include "entities/records/ThingData.h"
#include "world/MapUtil.h"
#include "world/QOR_MapPath.h"

std::unordered_map<std::int32_t, std::unique_ptr<QOR_MapPath>> WorldMapUtil::_mapPathDic;

namespace {

using Action = ArriveAction;

// Entity kinds that travel tells apart.
constexpr std::int32_t kNpcKind = 1;
constexpr std::int32_t kMonsterKind = 2;
constexpr std::int32_t kCollectKind = 5;

bool hasTarget(std::int64_t targetId) {
    return targetId != 0 && targetId != -1;
}

// The hero, when it is the registered local player.
RolePlayer* localHero() {
    RolePlayer* hero = HookControl::player();
    return hero && hero->data() ? hero : nullptr;
}

std::int32_t sceneOf(const RolePlayer& hero) {
    return hero.data()->scene_id;
}

// All 16 hexadecimal digits of an identifier: the high bit makes it negative.
std::int64_t parseHexId(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text must be digits: "12g" stops early and is refused, as is a "0x" prefix, where
    // reading ends at the x. Empty text and values beyond 64 bits fail through the status. Sixteen
    // f digits give -1, which hasTarget treats as no target.
    if (status != std::errc{} || end != text.data() + text.size()) {
        throw std::invalid_argument("\"" + text + "\" is not a hexadecimal 64-bit integer");
    }
    return std::bit_cast<std::int64_t>(value);
}

}  // namespace

void WorldMapUtil::reset() {
    _mapPathDic.clear();
    _config.reset();
}

std::optional<std::vector<std::int32_t>> WorldMapUtil::findMapPath(std::int32_t start,
                                                                   std::int32_t end) {
    auto found = _mapPathDic.find(start);
    // A planner is created on the first request from its start scene and serves later requests for
    // any end.
    if (found == _mapPathDic.end()) {
        found = _mapPathDic.emplace(start, std::make_unique<QOR_MapPath>(start)).first;
    }
    return found->second->getPath(end);
}

QOR_ConfigManager::Tree WorldMapUtil::config() {
    // The optional tells "not read yet" from "read but unusable": a missing table is stored as a
    // null tree, so it is not looked up again before reset.
    if (!_config) {
        QOR_ConfigManager::Tree scene = QOR_ConfigManager::getInstance().getJsonTable("scene");
        _config = scene && scene->is_object() ? scene : nullptr;
    }
    return *_config;
}

std::optional<QOR_BaseVo> WorldMapUtil::getExitPoint(std::int32_t sid, std::int32_t eid) {
    const auto& exits = QOR_ConfigParser::getInstance().GetExitSpwanDic();
    const auto scene = exits.find(sid);
    if (scene == exits.end()) return std::nullopt;
    const auto exit = scene->second.find(eid);
    if (exit == scene->second.end()) return std::nullopt;
    QOR_BaseVo point;
    point.sceneId = eid;
    point.posX = exit->second.px;
    point.posY = exit->second.py;
    return point;
}

void WorldMapUtil::onCancelClick(const std::any&) {
    PlayerData::getInstance().flyTargetData.clear();
}

void WorldMapUtil::moveTo(std::int32_t scenceId, float posx, float posy, std::int64_t targetId,
                          std::int32_t targetType, std::int32_t spType, Action act,
                          std::int32_t dailytask) {
    if (GlobalVar::lockMove()) return;
    RolePlayer* hero = localHero();
    if (!hero) return;
    // Recorded before a route is known, so the walk target stays set even when no path or exit is
    // found and the hero does not move.
    HookControl::Instance().setWalkTarget(scenceId, posx, posy, targetId, targetType, spType);
    const engine::Vector2 point{posx, posy};
    if (scenceId == sceneOf(*hero)) {
        moveInScene(*hero, point, targetId, targetType, std::move(act), dailytask);
        return;
    }
    const auto path = findMapPath(sceneOf(*hero), scenceId);
    if (!path || path->empty()) return;
    moveAcrossScenes(*hero, *path,
                     finalAction(targetId, targetType, point, std::move(act), dailytask));
}

void WorldMapUtil::moveInScene(RolePlayer& hero, engine::Vector2 point, std::int64_t targetId,
                               std::int32_t targetType, Action act, std::int32_t dailytask) {
    HookControl& hook = HookControl::Instance();
    if (!hasTarget(targetId)) {
        hero.moveTo(point, std::move(act));
    } else if (targetType == kMonsterKind) {
        // The automatic battle walks to the monster and hunts it.
        hook.stopWalk(true);
        // The target is set before Start, so the battle already has its monster when it begins.
        // act is not used on this branch, and dailytask is used only here.
        hook.setMonsterTarget(std::to_string(targetId));
        hook.Start(dailytask);
        hook.OnMoveToMonster(targetId);
    } else {
        // Walks to the entity itself; point matters only when there is no target.
        hero.moveTo(ThingUtil::instance().getThingById(targetId).get(), std::move(act));
        if (targetType == kNpcKind) hook.OnMoveToNPC(targetId);
    }
}

void WorldMapUtil::moveAcrossScenes(RolePlayer& hero, const std::vector<std::int32_t>& path,
                                    Action last) {
    // path leaves out the hero's own scene: path[0] is the first scene to enter, so this exit lies
    // in the current one.
    const std::optional<QOR_BaseVo> first = getExitPoint(sceneOf(hero), path[0]);
    if (!first) {
        engine::Log::error("找不到跳转点: protoid:" + std::to_string(sceneOf(hero)) +
                           " sceneid:" + std::to_string(path[0]));
        return;
    }
    // Each exit walk but the last ends in a waiting step, which lets the scene change happen.
    Action firstWait = std::make_shared<QOR_WaitArriveAction>(nullptr);
    Action pendingWait = firstWait;
    // tail is the action that last will follow. With a single scene in path the loop does not run,
    // and last hangs directly on firstWait.
    Action tail = firstWait;
    // Links the exits between consecutive scenes. From scene 1 with path {2, 3, 4}, the hero walks
    // to the exit to 2, and the chain is: wait, walk to the exit from 2 to 3, wait, walk to the
    // exit from 3 to 4, last.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const std::optional<QOR_BaseVo> exit = getExitPoint(path[i], path[i + 1]);
        if (!exit) {
            engine::Log::error("找不到跳转点: protoid:" + std::to_string(path[i]) +
                               " sceneid:" + std::to_string(path[i + 1]));
            // The hero has not been told to move yet, so a gap anywhere in the route cancels the
            // whole trip instead of stranding the hero halfway.
            return;
        }
        Action move = std::make_shared<QOR_MoveArriveAction>(exit->posX, exit->posY, nullptr);
        pendingWait->next = move;
        if (i + 2 < path.size()) {
            move->next = std::make_shared<QOR_WaitArriveAction>(nullptr);
            pendingWait = move->next;
        }
        tail = move;
    }
    tail->next = std::move(last);
    // Starts the trip only now that the chain is complete. The first exit walk is this call
    // itself, and firstWait carries the rest.
    hero.moveTo(engine::Vector2{first->posX, first->posY}, firstWait);
}

// Chooses what happens at the end of a route through several scenes. act follows a walk to a point
// or a collect point, and for an NPC it replaces the default talk. A monster gets the hunting
// action, which takes dailytask instead of act. Other kinds yield null, so the chain simply ends.
Action WorldMapUtil::finalAction(std::int64_t targetId, std::int32_t targetType,
                                 engine::Vector2 point, Action act, std::int32_t dailytask) {
    if (!hasTarget(targetId))
        return std::make_shared<QOR_MoveArriveAction>(point.x, point.y, std::move(act));
    switch (targetType) {
        case kCollectKind:
            return std::make_shared<QOR_MoveToNpcAction>(targetId, std::move(act));
        case kNpcKind:
            return std::make_shared<QOR_MoveToNpcAction>(
                targetId, act ? std::move(act) : std::make_shared<QOR_TalkArriveAction>(targetId));
        case kMonsterKind:
            return std::make_shared<QOR_HookMonsterAction>(targetId, dailytask);
        default:
            return nullptr;
    }
}

void WorldMapUtil::moveToForLua(std::int32_t scenceId, float posx, float posy,
                                const std::optional<std::string>& targetId, std::int32_t targetType,
                                engine::LuaFunction backFunc, bool converTargetId) {
    std::int64_t target = 0;
    if (targetId && !targetId->empty()) {
        // Parsed before the battle and the walk are stopped, so a bad text leaves both running.
        target = converTargetId ? parseHexId(*targetId) : JsonUtil::parseInt64(*targetId);
    }
    HookControl& hook = HookControl::Instance();
    // Stopping must come before moveTo, which starts the battle again for a monster in the same
    // scene. It takes effect even when moveTo then returns because movement is locked.
    hook.Stop();
    hook.resetControlTime(-1);
    hook.stopWalk(true);
    Action arrive;
    // Without a callback arrive stays null, which lets finalAction fall back to talking when the
    // target is an NPC in another scene.
    if (!backFunc.empty())
        arrive = std::make_shared<QOR_ArriveCallBackAction>(std::move(backFunc), nullptr);
    moveTo(scenceId, posx, posy, target, targetType, 0, std::move(arrive), 0);
}

bool WorldMapUtil::checkFlyDis(std::int32_t mapId, std::int32_t posx, std::int32_t posy, bool tip,
                               std::int32_t targetId) {
    const std::int32_t scene = MapUtil::heroScene();
    // Checked first, so a scene with this flag refuses flight to other scenes as well, and tip
    // starts no walk there.
    if (MapUtil::getNeverFlyShoe(scene) == 1) return false;
    // Distance means something only within one scene, so another scene always counts as far
    // enough.
    if (mapId != scene) return true;
    const engine::Vector2 point{static_cast<float>(posx), static_cast<float>(posy)};
    const float distance = engine::Vector2::distance(point, MapUtil::heroPosition());
    if (distance >= static_cast<float>(CommonConfig::getTransferMinDis())) return true;
    // With a minimum of 300, a point 200 away ends here and one exactly 300 away has already
    // returned true. The target is taken as an NPC; a targetId of 0 or -1 walks to the bare point.
    if (tip) moveTo(mapId, point.x, point.y, targetId, kNpcKind, 0, nullptr, 0);
    return false;
}
