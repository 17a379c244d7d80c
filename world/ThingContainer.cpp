/*
 * Turns configuration rows into entities for the hero's current scene and hands them to ThingUtil.
 * sceneChanged drives it: in map edit mode MapEditManager takes over, otherwise a duplicateId of 0
 * places exits, NPCs and collect points, and the sound step runs in each case. The generators take
 * the scene from the hero's record, so that record must already name the new scene. They only add;
 * dispose does the clearing.
 */
#include "world/ThingContainer.h"

#include <string>

#include "core/GlobalVar.h"
#include "data/ConfigField.h"
#include "data/JsonUtil.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "engine/codec/Strings.h"
#include "tools/MapEditManager.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/RoleData.h"
#include "world/AudioManager.h"
#include "world/MapUtil.h"
#include "world/QOR_AudioDefine.h"
#include "world/QOR_ExitData.h"
#include "world/QOR_MapConfigData.h"

namespace {

constexpr const char* kSpawnTable = "npc_spawn_cfg";
constexpr const char* kSceneEffect = "sceneeffect";

// Without a hero record this gives 0, and the callers then look up scene 0.
std::int32_t currentScene() {
    const auto& hero = PlayerData::getInstance().data();
    return hero ? hero->scene_id : 0;
}

std::int32_t intField(const engine::Json& row, const char* field) {
    return ConfigField::getInt(&row, field, kSpawnTable);
}

float floatField(const engine::Json& row, const char* field) {
    return ConfigField::getFloat(&row, field, kSpawnTable);
}

// Calls visit(index, row) for each spawn row of the current scene, by its index in the table.
template <typename Visit>
void eachSpawnRow(Visit visit) {
    auto table = QOR_ConfigManager::getInstance().getJsonTable(kSpawnTable);
    if (!table || !table->is_array()) return;
    const std::int32_t scene = currentScene();
    // Counts all rows, also those of other scenes and those that are not objects, because exits
    // build their id from the position in the whole table.
    std::int64_t index = 0;
    for (const engine::Json& row : *table) {
        if (row.is_object() && intField(row, "sceneid") == scene) visit(index, row);
        ++index;
    }
}

}  // namespace

void ThingContainer::sceneChanged() {
    if (GlobalVar::MapEditMode) {
        MapEditManager::Instance().OnChangeScene();
    } else if (GlobalVar::duplicateId == 0) {
        genrateExit();
        genrateNpc();
        genrateCollect();
    }
    genrateSound();
}

void ThingContainer::dispose() {
    ThingUtil::instance().removeAll();
}

void ThingContainer::genrateExit() {
    eachSpawnRow([](std::int64_t index, const engine::Json& row) {
        const std::int32_t target = intField(row, "protoid");
        // Exits and NPCs share one table and are told apart by protoid: up to 99999 it is the
        // scene an exit leads to, while genrateNpc takes those above 100000.
        if (target > kLastExitProto) return;
        auto exit = std::make_shared<QOR_ExitData>();
        // Row index 7 gives 5000000 + 7 = 5000007, so inserting a row above it in the table
        // changes the id.
        exit->roleId = kExitIdBase + index;
        exit->sceneId = target;
        exit->kind = AnKind::EXIT;
        exit->category(kSceneEffect);
        exit->srcCid("chuansong");
        exit->px = floatField(row, "px");
        exit->py = floatField(row, "py");
        exit->targetX = floatField(row, "targetX");
        exit->targetY = floatField(row, "targetY");
        exit->showShadow = false;
        // A target without a scene row still gets its exit, only with no nickname set here.
        if (const auto& targetRow = exit->SceneCfg())
            exit->nickname(JsonUtil::getString(targetRow.get(), "name"));
        ThingUtil::instance().addExitEffect(exit);
    });
}

void ThingContainer::genrateNpc() {
    eachSpawnRow([](std::int64_t, const engine::Json& row) {
        const std::int32_t proto = intField(row, "protoid");
        if (proto <= kFirstNpcProto) return;
        auto npc = std::make_shared<MonsterData>();
        // The protoid becomes the id unchanged, so unlike an exit's id it does not depend on the
        // row's place in the table.
        npc->roleId = proto;
        npc->kind = AnKind::NPC;
        npc->cid(std::to_string(proto));
        npc->srcCid(std::to_string(proto));
        npc->maxHp(1);
        npc->hp(1);
        npc->px = floatField(row, "px");
        npc->py = floatField(row, "py");
        npc->dir = intField(row, "dir");
        npc->scene_id = currentScene();
        ThingUtil::instance().addNpc(npc);
    });
}

void ThingContainer::genrateCollect() {
    QOR_ConfigParser& parser = QOR_ConfigParser::getInstance();
    const std::int32_t scene = currentScene();
    const auto& spawns = parser.GetMonsterSpawnDic();
    auto found = spawns.find(scene);
    if (found == spawns.end()) return;
    for (const auto& [proto, unused] : found->second) {
        const auto* list = parser.GetMonsterSpawnList(scene, proto);
        const QOR_MonsterVO* vo = parser.GetMonsterVo(AnKind::COLLECT, proto);
        // A proto without a spawn list or a COLLECT record is skipped; the scene's other protos
        // are still placed.
        if (!list || !vo) continue;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const NpcSpwanVo& spawn = (*list)[i];
            auto collect = std::make_shared<MonsterData>();
            // Widened to 64 bits before multiplying, so a large vo id cannot overflow 32 bits. Id
            // 42 at list index 2 gives 42 * 1000 + 2 = 42002; two ids cannot meet while each list
            // has at most 1000 points.
            collect->roleId = std::int64_t{vo->id} * kCollectIdScale + static_cast<std::int64_t>(i);
            collect->kind = AnKind::COLLECT;
            collect->cid(std::to_string(vo->id));
            collect->srcCid(std::to_string(vo->jid));
            collect->scene_id = scene;
            collect->hp(1);
            collect->px = spawn.px;
            collect->py = spawn.py;
            collect->dir = spawn.dir;
            ThingUtil::instance().addAnimal(collect);
        }
    }
}

void ThingContainer::genrateSound() {
    QOR_MapConfigData& row = QOR_MapConfigData::getMapConfig(currentScene());
    const auto& music = row.music();
    // A missing name and an empty one are treated alike: no track is started, but the ambient
    // sounds below still play.
    if (music && !music->empty()) {
        AudioManager::play(*music);
        AudioManager::allMusicDownTo(0, QOR_AudioDefine::BG_PLAYER, false, false);
        AudioManager::allMusicDownTo(1, QOR_AudioDefine::BG_PLAYER, false, true);
    } else {
        AudioManager::allMusicDownTo(0, QOR_AudioDefine::BG_PLAYER, false, true);
    }
    const engine::Json* sounds = row.scence_sound();
    if (!sounds) return;
    for (const engine::Json& sound : *sounds) {
        if (auto id = JsonUtil::textOf(sound)) AudioManager::play(*id);
    }
}

// Optional keys are applied only when present, so an absent one leaves the value ScData starts
// with, or 180 for dir.
void ThingContainer::genrateEffect() {
    auto effects = MapUtil::getEffects(currentScene());
    if (!effects || !effects->is_array()) return;
    std::int64_t index = 0;
    for (const engine::Json& entry : *effects) {
        // Numbered before the object check, so a malformed entry uses up its id: the third entry
        // is 102 even when the second is skipped.
        const std::int64_t id = kEffectIdBase + index++;
        if (!entry.is_object()) continue;
        auto effect = std::make_shared<ScData>();
        effect->roleId = id;
        effect->kind = AnKind::EFFECT;
        effect->category(kSceneEffect);
        effect->srcCid(JsonUtil::getString(&entry, "src"));
        effect->px = ConfigField::getFloat(&entry, "px", "scene_effect");
        effect->py = ConfigField::getFloat(&entry, "py", "scene_effect");
        effect->dir = 180;
        if (entry.contains("pz")) effect->pz = ConfigField::getInt(&entry, "pz", "scene_effect");
        if (entry.contains("scale")) {
            const float scale = ConfigField::getFloat(&entry, "scale", "scene_effect");
            effect->scale({scale, scale, scale});
        }
        if (entry.contains("isModel"))
            effect->isModel = ConfigField::getInt(&entry, "isModel", "scene_effect") == 1;
        if (entry.contains("dir")) effect->dir = ConfigField::getInt(&entry, "dir", "scene_effect");
        if (entry.contains("rotation")) {
            const std::string text = JsonUtil::getString(&entry, "rotation").value_or("");
            const auto parts = engine::Strings::split(text, ',');
            // Expects three whole numbers, such as "0, 90, 0". A part that does not parse counts
            // as 0, and any other number of parts leaves the rotation untouched.
            if (parts.size() == 3) {
                auto axis = [&](std::size_t i) {
                    return static_cast<float>(
                        ConfigField::parseInt(engine::Strings::trim(parts[i]), "scene_effect")
                            .value_or(0));
                };
                effect->rotation = {axis(0), axis(1), axis(2)};
            }
        }
        // Entries of another type are dropped here, after using up their id.
        if (ConfigField::getInt(&entry, "type", "scene_effect") == 0)
            ThingUtil::instance().addEffect(effect);
    }
}
