/*
 * Keeps jump points and exits in two static stores by scene and moves them between memory, a JSON
 * file for the client and a Lua file for the server. Loading appends to the stores, so a second
 * load without a reset adds the same points again. The client save walks the jump point store and
 * picks up each scene's exits on the way, while the server file gets jump points alone. Records
 * are shared, so an edit made through a looked-up point is in the next save.
 */
#include "tools/JumpPointData.h"

#include <algorithm>
#include <stdexcept>

#include "data/JsonUtil.h"
#include "engine/core/Log.h"
#include "tools/EditorStore.h"

std::int32_t JumpPointData::globalguid = 0;
JumpPointData::Store JumpPointData::jumppointlist;
JumpPointData::Store JumpPointData::exitlist;

// The counter is raised before use, so ids after a reset start at 1. Jump points and exits draw
// from the same sequence.
JumpPointData::JumpPointData(float sourceX, float sourceY, float destinationX, float destinationY)
    : pointid(++globalguid),
      posX(sourceX),
      posY(sourceY),
      targetX(destinationX),
      targetY(destinationY) {}

void JumpPointData::reset() {
    globalguid = 0;
    jumppointlist.clear();
    exitlist.clear();
}

std::shared_ptr<JumpPointData> JumpPointData::add(Store& store, std::int32_t mapid, float sourceX,
                                                  float sourceY, float destinationX,
                                                  float destinationY) {
    auto point = std::make_shared<JumpPointData>(sourceX, sourceY, destinationX, destinationY);
    // The index operator creates the scene's list on first use, so callers need not register a
    // scene.
    store[mapid].push_back(point);
    return point;
}

std::shared_ptr<JumpPointData> JumpPointData::AddJumpPoint(std::int32_t mapid, float sourceX,
                                                           float sourceY, float destinationX,
                                                           float destinationY) {
    return add(jumppointlist, mapid, sourceX, sourceY, destinationX, destinationY);
}

std::shared_ptr<JumpPointData> JumpPointData::AddExit(std::int32_t mapid, float sourceX,
                                                      float sourceY, float destinationX,
                                                      float destinationY) {
    return add(exitlist, mapid, sourceX, sourceY, destinationX, destinationY);
}

const JumpPointData::List* JumpPointData::GetJumpPointList(std::int32_t mapid) {
    // Null for a scene that was never entered. The pointer leads into the store itself, so use it
    // before the store changes.
    return jumppointlist.find(mapid);
}

const JumpPointData::List* JumpPointData::GetExitList(std::int32_t mapid) {
    return exitlist.find(mapid);
}

namespace {
std::int32_t pointIdOf(const JumpPointData& point) {
    return point.pointid;
}
}  // namespace

std::shared_ptr<JumpPointData> JumpPointData::GetJumpPoint(std::int32_t mapid, std::int32_t id) {
    return EditorStore::findRecord(jumppointlist, mapid, id, pointIdOf);
}

std::shared_ptr<JumpPointData> JumpPointData::GetExit(std::int32_t mapid, std::int32_t id) {
    return EditorStore::findRecord(exitlist, mapid, id, pointIdOf);
}

void JumpPointData::RemoveJumpPoint(std::int32_t mapid, std::int32_t id) {
    // Removing the last point leaves an empty list under the scene, and the next client save still
    // writes that scene with an empty "jump" object.
    EditorStore::removeRecord(jumppointlist, mapid, id, pointIdOf);
}

void JumpPointData::RemoveExit(std::int32_t mapid, std::int32_t id) {
    EditorStore::removeRecord(exitlist, mapid, id, pointIdOf);
}

namespace {

// A plain value instead of a JumpPointData, whose constructor would take an id even when the load
// is then given up.
struct PointRow {
    float posX = 0;
    float posY = 0;
    float targetX = 0;
    float targetY = 0;
    std::int32_t id = 0;
    std::optional<std::string> name;
};

struct SceneRows {
    std::int32_t sceneId = 0;
    std::vector<PointRow> jumps;
    std::vector<PointRow> exits;
};

// Throws std::invalid_argument when the key is not a whole decimal number or "jump" is absent;
// missing exits just leave that list empty.
SceneRows readScene(const std::string& key, const engine::Json& scene) {
    SceneRows rows{EditorStore::decimal<std::int32_t>(key, "scene"), {}, {}};
    const engine::Json* jumps = JsonUtil::getJsonObject(&scene, "jump");
    if (!jumps || !jumps->is_object()) {
        throw std::invalid_argument("scene " + key + " has no \"jump\" object");
    }
    // The keys inside "jump" are not read: they are mere positions, which the save numbers anew.
    for (const engine::Json& jump : *jumps) {
        rows.jumps.push_back({JsonUtil::getFloat(&jump, "posX"), JsonUtil::getFloat(&jump, "posY"),
                              JsonUtil::getFloat(&jump, "targetX"),
                              JsonUtil::getFloat(&jump, "targetY"), 0, std::nullopt});
    }
    const engine::Json* exits = JsonUtil::getJsonObject(&scene, "exits");
    if (!exits || !exits->is_array()) return rows;
    for (const engine::Json& exit : *exits) {
        // Exit coordinates are whole numbers in the file, matching what exitsText writes.
        rows.exits.push_back({static_cast<float>(JsonUtil::getInt(&exit, "posX")),
                              static_cast<float>(JsonUtil::getInt(&exit, "posY")),
                              static_cast<float>(JsonUtil::getInt(&exit, "targetX")),
                              static_cast<float>(JsonUtil::getInt(&exit, "targetY")),
                              JsonUtil::getInt(&exit, "id"), JsonUtil::getString(&exit, "name")});
    }
    return rows;
}

}  // namespace

void JumpPointData::LoadFromClient() {
    std::optional<engine::Json> json = EditorStore::readJson(kClientFile);
    if (!json) return;
    if (!json->is_object()) {
        engine::Log::error(std::string(kClientFile) + " is not an object of scenes; skipped");
        return;
    }
    // All scenes are gathered before the stores are touched: when the third scene throws, the
    // first two are not added either.
    std::vector<SceneRows> scenes;
    try {
        for (const auto& [key, scene] : json->items()) scenes.push_back(readScene(key, scene));
    } catch (const std::invalid_argument& error) {
        engine::Log::error(std::string(kClientFile) + " cannot be read (" + error.what() +
                           "); skipped");
        return;
    }
    for (const SceneRows& scene : scenes) {
        // A scene with exits keeps its place in the store so that the next save writes them.
        if (!scene.exits.empty()) jumppointlist[scene.sceneId];
        for (const PointRow& jump : scene.jumps) {
            AddJumpPoint(scene.sceneId, jump.posX, jump.posY, jump.targetX, jump.targetY);
        }
        for (const PointRow& row : scene.exits) {
            auto exit = AddExit(scene.sceneId, row.posX, row.posY, row.targetX, row.targetY);
            // The id from the file replaces the one the constructor took, so an exit keeps its id
            // over load and save.
            exit->pointid = row.id;
            exit->name = row.name;
        }
    }
}

// Begins with a comma because it continues the scene object after the closed "jump" object.
// Coordinates are cut toward zero, so 12.75 is written as 12.
std::string JumpPointData::exitsText(const List& exits) {
    std::string text = ",\n\t\"exits\":[\n";
    for (std::size_t i = 0; i < exits.size(); ++i) {
        const JumpPointData& exit = *exits[i];
        if (i > 0) text += ",\n";
        text += "\t\t{\"posX\":" + std::to_string(static_cast<std::int32_t>(exit.posX)) +
                ",\"posY\":" + std::to_string(static_cast<std::int32_t>(exit.posY)) +
                ",\"targetX\":" + std::to_string(static_cast<std::int32_t>(exit.targetX)) +
                ",\"targetY\":" + std::to_string(static_cast<std::int32_t>(exit.targetY)) +
                ",\"name\":" + (exit.name ? EditorStore::jsonString(*exit.name) : "null") +
                ",\"id\":" + std::to_string(exit.pointid) + "}";
    }
    return text + "\n\t]";
}

bool JumpPointData::SaveToClient() {
    std::string text = "{\n";
    bool firstScene = true;
    for (const auto& [sceneId, points] : jumppointlist) {
        if (!firstScene) text += ",\n";
        firstScene = false;
        text += "\"" + std::to_string(sceneId) + "\":{\n\t\"jump\":{\n";
        for (std::size_t k = 0; k < points.size(); ++k) {
            const JumpPointData& point = *points[k];
            if (k > 0) text += ",\n";
            // Keys follow the position in the list, not pointid: after the middle one of three
            // points is removed, the rest are written as "0" and "1".
            text += "\t\t\"" + std::to_string(k) +
                    "\":{\"posX\":" + EditorStore::fixed2(point.posX) +
                    ",\"posY\":" + EditorStore::fixed2(point.posY) +
                    ",\"targetX\":" + EditorStore::fixed2(point.targetX) +
                    ",\"targetY\":" + EditorStore::fixed2(point.targetY) + "}";
        }
        text += "\n\t}";
        const List* exits = exitlist.find(sceneId);
        if (exits && !exits->empty()) text += exitsText(*exits);
        text += "\n}";
    }
    return EditorStore::write(kClientFile, text + "\n}");
}

bool JumpPointData::SaveToServer() {
    std::string text = "return {\n";
    int entry = 0;
    for (const auto& [sceneId, points] : jumppointlist) {
        for (const auto& point : points) {
            // Entries are numbered from 1 through all scenes: two points in one scene and one in
            // the next give [1], [2] and [3]. Lua accepts a comma after the last entry, so no
            // first-entry flag is needed as in the JSON.
            text += "\t[" + std::to_string(++entry) + "] = {sceneid = " + std::to_string(sceneId) +
                    ",posX = " + EditorStore::fixed2(point->posX) +
                    ",posY = " + EditorStore::fixed2(point->posY) +
                    ",targetX = " + EditorStore::fixed2(point->targetX) +
                    ",targetY = " + EditorStore::fixed2(point->targetY) + ",},\n";
        }
    }
    return EditorStore::write(kServerFile, text + "}");
}

void JumpPointData::CleanEmptySceneData() {
    const auto scenes = EditorStore::sceneTable("JumpPointData");
    if (!scenes) return;
    // The client save follows this store, so the exits of a scene erased here are no longer
    // written either.
    jumppointlist.eraseIf([&](std::int32_t sceneId, const List&) {
        return !EditorStore::knowsScene(*scenes, sceneId);
    });
    SaveToClient();
    SaveToServer();
}
