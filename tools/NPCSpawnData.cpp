/*
 * Keeps monster spawns apart from NPC spawns and exits, in two static stores keyed by scene id.
 * Loading parses a JSON file into plain rows first and then feeds them through the same Add
 * methods that callers use. Monsters take their id from a running counter, while NPCs and exits
 * use their proto id, which is why the two Add methods differ. Saving walks the stores in
 * insertion order, and cleaning prunes both before it rewrites the files.
 */
#include "tools/NPCSpawnData.h"

#include <algorithm>
#include <stdexcept>

#include "data/JsonUtil.h"
#include "data/QOR_ConfigParser.h"
#include "engine/core/Log.h"
#include "tools/EditorStore.h"

std::uint32_t NPCSpawnData::globalguid = 0;
NPCSpawnData::Store NPCSpawnData::monsterspawnlist;
NPCSpawnData::Store NPCSpawnData::localnpcspawnlist;

NPCSpawnData::NPCSpawnData(std::uint32_t proto, float x, float y, std::int32_t facing)
    : spawnid(++globalguid), protoid(proto), px(x), py(y), dir(facing) {}

// Counter and stores go together: restarting the counter with spawns left over would hand out ids
// already in use, and a lookup by id could hit the wrong spawn.
void NPCSpawnData::reset() {
    globalguid = 0;
    monsterspawnlist.clear();
    localnpcspawnlist.clear();
}

// Does not look for an earlier spawn, so one prototype can stand in a scene many times, each with
// its own id. The list shares the returned object, so later changes to it reach the next save.
std::shared_ptr<NPCSpawnData> NPCSpawnData::AddSpawn(std::uint32_t sceneId, std::uint32_t protoId,
                                                     float px, float py, std::int32_t dir) {
    auto spawn = std::make_shared<NPCSpawnData>(protoId, px, py, dir);
    monsterspawnlist[sceneId].push_back(spawn);
    return spawn;
}

std::shared_ptr<NPCSpawnData> NPCSpawnData::AddNPCSpawn(std::uint32_t sceneId,
                                                        std::uint32_t protoId, float px, float py,
                                                        std::int32_t dir, std::string name) {
    List& list = localnpcspawnlist[sceneId];
    for (const auto& spawn : list) {
        // In this list spawnid equals the proto id, so a scene holds a prototype once: adding
        // 100005 at (1, 2) and then at (4, 6) leaves one spawn at (4, 6). The found spawn keeps
        // its old name.
        if (spawn->spawnid != protoId) continue;
        spawn->px = px;
        spawn->py = py;
        spawn->dir = dir;
        return spawn;
    }
    auto spawn = std::make_shared<NPCSpawnData>(protoId, px, py, dir);
    // Replaces the counter value taken by the constructor; without this the search above and
    // GetNPCSpawn would not find the spawn by its proto id.
    spawn->spawnid = protoId;
    spawn->name = std::move(name);
    list.push_back(spawn);
    return spawn;
}

namespace {
std::uint32_t spawnIdOf(const NPCSpawnData& spawn) {
    return spawn.spawnid;
}
}  // namespace

std::shared_ptr<NPCSpawnData> NPCSpawnData::GetSpawn(std::uint32_t sceneId, std::uint32_t spawnId) {
    return EditorStore::findRecord(monsterspawnlist, sceneId, spawnId, spawnIdOf);
}

std::shared_ptr<NPCSpawnData> NPCSpawnData::GetNPCSpawn(std::uint32_t sceneId,
                                                        std::uint32_t spawnId) {
    return EditorStore::findRecord(localnpcspawnlist, sceneId, spawnId, spawnIdOf);
}

const NPCSpawnData::List* NPCSpawnData::GetSpawnList(std::uint32_t sceneId) {
    // Uses find because indexing would create an empty list for a scene that was merely asked
    // about.
    return monsterspawnlist.find(sceneId);
}

const NPCSpawnData::List* NPCSpawnData::GetNPCSpawnList(std::uint32_t sceneId) {
    return localnpcspawnlist.find(sceneId);
}

void NPCSpawnData::RemoveSpawn(std::uint32_t sceneId, std::uint32_t spawnId) {
    EditorStore::removeRecord(monsterspawnlist, sceneId, spawnId, spawnIdOf);
}

void NPCSpawnData::RemoveNPCSpawn(std::uint32_t sceneId, std::uint32_t spawnId) {
    EditorStore::removeRecord(localnpcspawnlist, sceneId, spawnId, spawnIdOf);
}

// Reads the same live index that PointCollectTool edits, so points added there show up here before
// they are saved.
const std::vector<QOR_PointVo>* NPCSpawnData::GetPointSpawnList(const std::string& group,
                                                                std::int32_t sceneId) {
    const auto* scenes = QOR_ConfigParser::getInstance().GetPointDic().find(group);
    return scenes ? scenes->find(sceneId) : nullptr;
}

namespace {

struct SpawnRow {
    std::uint32_t sceneId = 0;
    std::uint32_t protoId = 0;
    float px = 0;
    float py = 0;
    std::int32_t dir = 0;
    float targetX = 0;
    float targetY = 0;
    std::string name;
};

// Every row of the file, or none when any of them cannot be read.
std::vector<SpawnRow> readRows(std::string_view suffix) {
    std::optional<engine::Json> json = EditorStore::readJson(suffix);
    if (!json) return {};
    if (!json->is_array()) {
        engine::Log::error(std::string(suffix) + " is not a list of spawns; skipped");
        return {};
    }
    std::vector<SpawnRow> rows;
    // Rows collect locally and reach no store until the whole file is read: a bad fifth row
    // discards the four before it instead of leaving the file half loaded.
    try {
        for (const engine::Json& element : *json) {
            SpawnRow row;
            row.sceneId = static_cast<std::uint32_t>(JsonUtil::getInt(&element, "sceneid"));
            row.protoId = static_cast<std::uint32_t>(JsonUtil::getInt(&element, "protoid"));
            row.px = JsonUtil::getFloat(&element, "px");
            row.py = JsonUtil::getFloat(&element, "py");
            row.dir = JsonUtil::getInt(&element, "dir");
            row.targetX = JsonUtil::getFloat(&element, "targetX");
            row.targetY = JsonUtil::getFloat(&element, "targetY");
            row.name = JsonUtil::getString(&element, "name").value_or("");
            rows.push_back(std::move(row));
        }
    } catch (const std::invalid_argument& error) {
        engine::Log::error(std::string(suffix) + " holds a spawn that cannot be read (" +
                           error.what() + "); skipped");
        return {};
    }
    return rows;
}

}  // namespace

// Meant for empty stores: a second run adds every monster again under new ids, while NPC rows land
// on the spawns already there.
void NPCSpawnData::LoadSpawnFromClient() {
    for (const SpawnRow& row : readRows(kMonsterJson)) {
        AddSpawn(row.sceneId, row.protoId, row.px, row.py, row.dir);
    }
    for (const SpawnRow& row : readRows(kNpcJson)) {
        auto spawn = AddNPCSpawn(row.sceneId, row.protoId, row.px, row.py, row.dir, row.name);
        if (!spawn->isExit()) continue;
        spawn->targetX = row.targetX;
        spawn->targetY = row.targetY;
        // AddNPCSpawn leaves the name of a spawn it merely moves, so the name is set again here.
        spawn->name = row.name;
    }
}

std::string NPCSpawnData::jsonText(const Store& store, bool npcRows) {
    std::string text = "[\n";
    bool first = true;
    for (const auto& [sceneId, list] : store) {
        for (const auto& spawn : list) {
            if (!first) text += ",\n";
            first = false;
            text += "\t{\"sceneid\":" + std::to_string(sceneId) +
                    ",\"protoid\":" + std::to_string(spawn->protoid) +
                    ",\"px\":" + EditorStore::fixed2(spawn->px) +
                    ",\"py\":" + EditorStore::fixed2(spawn->py) +
                    ",\"dir\":" + std::to_string(spawn->dir);
            // The flag is needed because a monster's proto id can also lie below kFirstNpcProto,
            // and isExit() would then take it for an exit. An NPC's name is not written.
            if (npcRows && spawn->isExit()) {
                text += ",\"targetX\":" + EditorStore::fixed2(spawn->targetX) +
                        ",\"targetY\":" + EditorStore::fixed2(spawn->targetY) +
                        ",\"name\":" + EditorStore::jsonString(spawn->name);
            }
            text += "}";
        }
    }
    return text + "\n]";
}

bool NPCSpawnData::SaveToClient() {
    return EditorStore::write(kMonsterJson, jsonText(monsterspawnlist, false));
}

bool NPCSpawnData::SaveNPCToClient() {
    return EditorStore::write(kNpcJson, jsonText(localnpcspawnlist, true));
}

bool NPCSpawnData::SaveToServer() {
    std::string text = "return {\n";
    int line = 0;
    for (const auto& [sceneId, list] : monsterspawnlist) {
        for (const auto& spawn : list) {
            // Numbering runs on across scenes: two spawns in one scene and one in the next get
            // [1], [2] and [3]. Lua accepts the comma after the last row.
            text += "\t[" + std::to_string(++line) + "] = {sceneid = " + std::to_string(sceneId) +
                    ",protoid = " + std::to_string(spawn->protoid) +
                    ",px = " + EditorStore::fixed2(spawn->px) +
                    ",py = " + EditorStore::fixed2(spawn->py) +
                    ",dir = " + std::to_string(spawn->dir) + "},\n";
        }
    }
    return EditorStore::write(kMonsterLua, text + "}");
}

bool NPCSpawnData::SaveNPCToServer() {
    std::string text = "return {\n";
    int line = 0;
    for (const auto& [sceneId, list] : localnpcspawnlist) {
        for (const auto& spawn : list) {
            if (spawn->protoid <= kFirstNpcProto) continue;
            text += "\t[" + std::to_string(++line) + "] = {sceneid = " + std::to_string(sceneId) +
                    ",protoid = " + std::to_string(spawn->protoid) +
                    ",px = " + EditorStore::fixed2(spawn->px) +
                    ",py = " + EditorStore::fixed2(spawn->py) + ",},\n";
        }
    }
    return EditorStore::write(kNpcLua, text + "}");
}

void NPCSpawnData::CleanEmptySceneData() {
    const QOR_ConfigManager::Tree scenes = EditorStore::sceneTable("NPCSpawnData");
    // Without the table no scene could be confirmed, so nothing is dropped or written.
    if (!scenes) return;
    const auto unknown = [&](std::uint32_t sceneId, const List&) {
        return !EditorStore::knowsScene(*scenes, sceneId);
    };
    localnpcspawnlist.eraseIf(unknown);
    for (auto& [sceneId, list] : localnpcspawnlist) {
        // An exit's proto id is a scene id and is checked against the same table; an NPC's is not,
        // so NPCs stay. An exit with proto id 12 goes when scene 12 is unknown.
        std::erase_if(list, [&](const auto& spawn) {
            return spawn->isExit() && !EditorStore::knowsScene(*scenes, spawn->protoid);
        });
    }
    monsterspawnlist.eraseIf(unknown);
    SaveToClient();
    SaveNPCToClient();
    SaveNPCToServer();
    SaveToServer();
}
