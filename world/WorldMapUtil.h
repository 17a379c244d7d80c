#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/QOR_ConfigManager.h"
#include "engine/core/Vector2.h"
#include "engine/lua/LuaFunction.h"
#include "entities/RolePlayer.h"
#include "entities/records/QOR_BaseVo.h"

class QOR_MapPath;

// Travel: walks the hero to a point, an NPC, a monster or a collect point, in its scene or
// through a chain of exits into another, and hands the destination to the automatic battle.
// One route planner per start scene, kept for the run. Main thread.
class WorldMapUtil {
  public:
    static constexpr std::int32_t mainCityId = 10500;
    static constexpr engine::Vector2 miniMap{620, 440};
    // For the scripts.
    static inline QOR_BaseVo endVo;
    static inline bool MAPINSTANCE = false;
    static inline std::vector<std::int32_t> sceneList;

    // The configuration table "scene" when it is an object, else null; read once for the run.
    static QOR_ConfigManager::Tree config();

    // Forgets the planners and the table (tests).
    static void reset();

    static std::optional<std::vector<std::int32_t>> findMapPath(std::int32_t start,
                                                                std::int32_t end);
    // Where scene sid has its exit to eid (sceneId eid), or none.
    static std::optional<QOR_BaseVo> getExitPoint(std::int32_t sid, std::int32_t eid);
    // targetId 0 or -1: no target entity; targetType is its entity kind.
    static void moveTo(std::int32_t scenceId, float posx, float posy, std::int64_t targetId,
                       std::int32_t targetType, std::int32_t spType, ArriveAction act,
                       std::int32_t dailytask);
    // The scripts' travel: targetId is hexadecimal text when converTargetId, decimal otherwise.
    // Throws std::invalid_argument, before anything moves, for a text that is neither.
    static void moveToForLua(std::int32_t scenceId, float posx, float posy,
                             const std::optional<std::string>& targetId, std::int32_t targetType,
                             engine::LuaFunction backFunc, bool converTargetId);
    // Whether flying there is allowed and worth it; too near with tip set walks there instead.
    static bool checkFlyDis(std::int32_t mapId, std::int32_t posx, std::int32_t posy, bool tip,
                            std::int32_t targetId);
    // Flying is the script panels' business; the native call is there for them.
    static void flyTo(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool,
                      bool) {}
    // The fly confirmation's buttons: cancelling drops the fly target.
    static void onCancelClick(const std::any& bc);
    static void onSubClick(const std::any&) {}

  private:
    static ArriveAction finalAction(std::int64_t targetId, std::int32_t targetType,
                                    engine::Vector2 point, ArriveAction act,
                                    std::int32_t dailytask);
    static void moveInScene(RolePlayer& hero, engine::Vector2 point, std::int64_t targetId,
                            std::int32_t targetType, ArriveAction act, std::int32_t dailytask);
    static void moveAcrossScenes(RolePlayer& hero, const std::vector<std::int32_t>& path,
                                 ArriveAction last);

    static std::unordered_map<std::int32_t, std::unique_ptr<QOR_MapPath>> _mapPathDic;
    static inline std::optional<QOR_ConfigManager::Tree> _config;
};
