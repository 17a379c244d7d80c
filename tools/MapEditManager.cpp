#include "tools/MapEditManager.h"

#include <algorithm>
#include <system_error>

#include "core/GlobalVar.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Log.h"
#include "entities/PlayerData.h"
#include "resources/UrlManager.h"
#include "tools/NPCSpawnData.h"
#include "tools/PointCollectTool.h"
#include "world/GameWorld.h"
#include "world/MapData.h"

namespace {

std::unique_ptr<MapEditManager>& slot() {
    static std::unique_ptr<MapEditManager> manager;
    return manager;
}

const MonsterProto* findProto(const std::vector<std::shared_ptr<MonsterProto>>& protos,
                              std::uint32_t protoid) {
    const auto found = std::find_if(protos.begin(), protos.end(),
                                    [&](const auto& proto) { return proto->protoid == protoid; });
    return found == protos.end() ? nullptr : found->get();
}

std::vector<std::string> labelsOf(const std::vector<std::shared_ptr<MonsterProto>>& protos) {
    std::vector<std::string> labels;
    for (const auto& proto : protos) labels.push_back(proto->label);
    return labels;
}

}  // namespace

MapEditManager& MapEditManager::Instance() {
    if (!slot()) slot().reset(new MapEditManager());
    return *slot();
}

void MapEditManager::reset() {
    slot().reset();
}

MapEditManager::MapEditManager() {
    if (!GlobalVar::MapEditMode) return;
    buildPrototypes();
    NPCSpawnData::LoadSpawnFromClient();
    JumpPointData::LoadFromClient();
    updateMapDirs();
}

void MapEditManager::buildPrototypes() {
    monsterProtos = MonsterProto::fromTable("monster_cfg");
    monsterLabels = labelsOf(monsterProtos);
    npcProtos = MonsterProto::fromTable("npc_cfg");
    npcLabels = labelsOf(npcProtos);
}

const MonsterProto* MapEditManager::GetMonsterProto(std::uint32_t protoid) const {
    return findProto(monsterProtos, protoid);
}

const MonsterProto* MapEditManager::GetNpcProto(std::uint32_t protoid) const {
    return findProto(npcProtos, protoid);
}

void MapEditManager::updateMapDirs() {
    mapIDs.clear();
    mapNames.clear();
    const QOR_ConfigManager::Tree scenes =
        QOR_ConfigManager::getInstance().getJsonTable("scenes_cfg");
    if (!scenes || !scenes->is_object()) return;
    for (const auto& [key, row] : scenes->items()) {
        try {
            const std::int32_t id = JsonUtil::getInt(&row, "id");
            const std::string name = JsonUtil::getString(&row, "name").value_or("");
            mapIDs.push_back(id);
            mapNames.push_back(name + "(" + std::to_string(id) + ")");
        } catch (const std::invalid_argument& error) {
            engine::Log::error("scenes_cfg row " + key +
                               " is left out of the map list: " + error.what());
        }
    }
}

void MapEditManager::changeMap(std::int32_t scene_id) {
    GameWorld* world = GlobalVar::gameWorld.get();
    if (!world) {
        engine::Log::error("changeMap: no world to switch yet");
        return;
    }
    PlayerData::getInstance().data.scene_id = scene_id;
    world->changeScene(scene_id, false);
}

bool MapEditManager::SaveCurMapdata() {
    if (!curMapData) {
        engine::Log::error("SaveCurMapdata: no map is being edited");
        return false;
    }
    const std::string scene = std::to_string(PlayerData::getInstance().data.scene_id);
    const std::filesystem::path file =
        UrlManager::EditorMapPath() + "maps/s" + scene + "/s" + scene + ".mpt";
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    return curMapData->save(file.string());
}

void MapEditManager::saveMonsterSpawns() {
    NPCSpawnData::SaveToClient();
    NPCSpawnData::SaveToServer();
}

void MapEditManager::saveNPCSpawns() {
    NPCSpawnData::SaveNPCToClient();
    NPCSpawnData::SaveNPCToServer();
}

void MapEditManager::saveJumpPoint() {
    JumpPointData::SaveToClient();
    JumpPointData::SaveToServer();
}

void MapEditManager::CleanEmptyMapData() {
    PointCollectTool::getInstance().CleanEmptySceneData();
    JumpPointData::CleanEmptySceneData();
    NPCSpawnData::CleanEmptySceneData();
}

void MapEditManager::checkFloderDir(const std::filesystem::path& theFolder,
                                    std::vector<std::filesystem::path>& dirs, std::int32_t depth) {
    if (depth < 0) return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(theFolder, error)) {
        if (!entry.is_directory(error)) continue;
        if (entry.path().filename().string().starts_with(".")) continue;
        dirs.push_back(entry.path());
        checkFloderDir(entry.path(), dirs, depth - 1);
    }
}
