/*
 * Gives entity tests a complete small game without a window: packed models, a scene, a flat map
 * and fresh global state. EntityTest resets the managers and the scene, then installs its own
 * shader, container, bundles, atlas, map and script callback in that order, so each test starts
 * from the same state. Record builders such as monster and player name the packed "m1" model, and
 * loadBodies lets ticks and the loader bring it in. Script events end up as text lines that
 * eventCount searches by prefix.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "combat/HookControl.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "core/QOR_ContainerUtil.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/MyUISettings.h"
#include "data/QOR_ConfigManager.h"
#include "engine/motion/Animator.h"
#include "engine/motion/AnimatorController.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderClasses.h"
#include "engine/render/Shader.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/MainLoop.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/UiClasses.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingPlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/RoleData.h"
#include "entities/records/UsData.h"
#include "resources/LoaderFixture.h"
#include "resources/QOR_PoolManager.h"
#include "world/MapData.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_SceneRange.h"

namespace entities {

// The body model of monster "m1": a named root with a shadow, a collider, two materials on
// two renderers and a particle node.
inline constexpr std::string_view kBody = R"({"name": "m1",
    "components": [{"class": "engine.Animator"}], "children": [
    {"name": "root", "children": [
        {"name": "name"},
        {"name": "shadow", "components": [{"class": "engine.MeshRenderer"}]}]},
    {"name": "skin", "components": [{"class": "engine.MeshRenderer"},
        {"class": "engine.BoxCollider"}]},
    {"name": "FIGHT_glow", "components": [{"class": "engine.ParticleSystem"}]},
    {"name": "GUI_glow"}]})";

// The body's state machine: standing loops, walking (1) plays once and sends
// "OnExitAnimation" half-way, "idle2" (7) plays once under Hero2Idle.
inline constexpr std::string_view kController = R"({
    "parameters": [{"name": "action", "type": "int", "default": 0}],
    "clips": [{"name": "stand", "length": 1, "loop": true},
              {"name": "walk", "length": 0.5, "loop": false,
               "events": [{"time": 0.25, "function": "OnExitAnimation"}]},
              {"name": "idle2", "length": 0.5, "loop": false}],
    "layers": [{"name": "Base Layer", "default": "stand",
        "states": [{"name": "stand", "clip": "stand"}, {"name": "walk", "clip": "walk"},
                   {"name": "idle2", "clip": "idle2", "behaviours": ["Hero2Idle"]}],
        "transitions": [
            {"from": "any", "to": "walk",
             "conditions": [{"parameter": "action", "mode": "equals", "value": 1}]},
            {"from": "any", "to": "idle2",
             "conditions": [{"parameter": "action", "mode": "equals", "value": 7}]},
            {"from": "any", "to": "stand",
             "conditions": [{"parameter": "action", "mode": "equals", "value": 0}]}]}]})";

// The head container template with the child paths the entities look for.
inline constexpr std::string_view kHeadContainer = R"({"name": "headContainer", "children": [
    {"name": "Canvas", "children": [
        {"name": "Content", "children": [
            {"name": "nameAndStage", "children": [
                {"name": "nameLabel", "components": [{"class": "engine.ui.Text"}]}]},
            {"name": "BossHateImg", "components": [{"class": "engine.ui.Image"}]}]},
        {"name": "Pop", "children": [
            {"name": "Text", "components": [{"class": "engine.ui.Text"}]}]}]},
    {"name": "RoleHp", "children": [
        {"name": "Hp", "children": [
            {"name": "NowHp", "components": [{"class": "engine.ui.Image"}]},
            {"name": "ReduceHp", "components": [{"class": "engine.ui.Image"}]}]}]}]})";

// The common atlas with the sprites the entities name.
inline std::shared_ptr<engine::Bundle> commonAtlas() {
    // The sprites all cover the same 2 x 2 area of one small picture, because entities look them
    // up by name and the pixels do not matter here.
    engine::Json sprites = engine::Json::array();
    for (const char* name : {"common_shadow", "common_monster_select", "common_npc_select",
                             "tb_dlgs", "zd_xgxt_01", "zd_xgxt_02"}) {
        sprites.push_back({{"name", name}, {"x", 0}, {"y", 0}, {"width", 2}, {"height", 2}});
    }
    return results::bundle("atlasnew/common", {{"common", engine::AssetKind::SpriteAtlas,
                                                results::pngBytes(), sprites}});
}

// A headless engine with the loader's package in a temp folder, the "Thing" container, a
// 40 x 40 cell map grid, a camera view around the origin, the key-value store in the temp
// folder and the script events recorded as their values joined by "|".
class EntityTest : public loader::LoaderTest {
  protected:
    // The order matters: resetGame clears most of what the rest of this method installs, so
    // shader, atlas, map, view range and script callback have to follow it.
    void SetUp() override {
        LoaderTest::SetUp();
        engine::MainLoop::reset();
        // The component registry lasts longer than a single test, so a class that is already found
        // is not registered a second time. One class stands for its whole group.
        if (!engine::ComponentRegistry::find("engine.MeshRenderer")) {
            engine::RenderClasses::registerAll();
        }
        if (!engine::ComponentRegistry::find("engine.ui.Image")) engine::UiClasses::registerAll();
        resetGame();
        engine::KeyValueStore::reload();
        engine::KeyValueStore::deleteAll();
        // Added after resetGame, which empties the shader list.
        engine::Shader::add(std::make_shared<engine::Shader>(Thing::kFlashShader,
                                                             std::map<std::string, std::string>{}));
        container = engine::GameObject::create("Thing");
        inPackage(
            "monster/m1",
            loader::packed("monster/m1",
                           {{"m1", engine::AssetKind::Prefab, results::textBytes(kBody), {}},
                            {"notes", engine::AssetKind::Text, results::textBytes("n"), {}}}));
        inPackage(
            ThingPlayer::kHeadContainerUrl,
            loader::packed(ThingPlayer::kHeadContainerUrl,
                           {{"headContainer",
                             engine::AssetKind::Prefab,
                             results::textBytes(kHeadContainer),
                             {}},
                            {"notes", engine::AssetKind::Text, results::textBytes("n"), {}}}));
        // The atlas goes straight into the dictionary, so sprites are available without a load
        // through the package.
        MyUISettings::atalasNewDic["common"] = commonAtlas();
        auto map = std::make_shared<MapData>();
        // All 40 x 40 cells start with flags 0; a test marks single cells with setCell.
        map->gridData.assign(40, std::vector<std::int32_t>(40, 0));
        MapUtil::mapData = std::move(map);
        QOR_MapConfig::M_width = 10;
        QOR_MapConfig::M_height = 10;
        QOR_SceneRange::updateViewRange(0, 0);
        // The callback keeps a pointer to this fixture, so it must not be used after the fixture
        // is gone; TearDown resets MsgUtil through resetGame. The values "A" and 7 are recorded as
        // the line "A|7".
        MsgUtil::setScriptCall([this](std::string_view, const engine::Value::Array& args) {
            std::string line;
            for (const engine::Value& value : args) {
                if (!line.empty()) line += "|";
                line += textOf(value);
            }
            events.push_back(line);
        });
    }
    // Only whole numbers and texts are written out. Any other kind becomes "?", which keeps its
    // place in the line so that the values after it can still be matched.
    static std::string textOf(const engine::Value& value) {
        switch (value.kind()) {
            case engine::ValueKind::Int:
                return std::to_string(value.asInt());
            case engine::ValueKind::Text:
                return value.asText();
            default:
                return "?";
        }
    }

    // Takes things down in reverse: entities and managers first, while the scene still exists,
    // then the scene, and the loader with its package last.
    void TearDown() override {
        resetGame();
        engine::MainLoop::reset();
        LoaderTest::TearDown();
    }

    // Runs before and after each test, so state left by another test in the same process cannot
    // leak in. A global manager that entities begin to use needs its reset added here.
    static void resetGame() {
        RolePlayer::setHero(nullptr);
        ThingUtil::reset();
        PlayerData::reset();
        HookControl::reset();
        MsgUtil::reset();
        MyUISettings::reset();
        QOR_PoolManager::reset();
        QOR_ConfigManager::reset();
        QOR_ContainerUtil::clearAll();
        QOR_SceneRange::reset();
        // Disposing the shared timer keeps entries of an earlier test from firing on entities that
        // no longer exist.
        QOR_FrameTimerManager::getInstance("default")->dispose();
        MapUtil::mapData.reset();
        GlobalVar::reset();
        engine::Shader::reset();
    }

    // Ticks of the "default" frame timer; a new entry first fires on the second tick after it
    // was added.
    static void tick(int count = 1) {
        for (int i = 0; i < count; ++i) QOR_FrameTimerManager::frameHandle();
    }
    // Ticks and pumps the loader until the entity's body is in (bounded by the loader's own
    // wait on its workers).
    void loadBodies() {
        // Two ticks, since an entry added just now does not fire on the first one; only after that
        // is there a load for pumpAll to finish.
        tick(2);
        pumpAll();
    }
    // Takes map coordinates, not cell numbers, and converts them as the game does. It needs the
    // grid that SetUp installs.
    static void setCell(float x, float y, std::int32_t flags) {
        const engine::Vector2 cell = MapUtil::getCellPoint(x, y);
        MapUtil::mapData->setFlag(static_cast<int>(cell.x), static_cast<int>(cell.y), flags);
    }

    // Both ids are "m1", which leads to the packed "monster/m1" bundle. The record is returned
    // shared, so a test can change it after the entity has received it.
    static std::shared_ptr<MonsterData> monster(std::int64_t id, float x = 0, float y = 0) {
        auto record = std::make_shared<MonsterData>();
        record->roleId = id;
        record->cid("m1");
        record->srcCid("m1");
        record->px = x;
        record->py = y;
        return record;
    }
    // The category "monster" with the model "m1" lets a player use the same packed body, so no
    // separate player model is needed.
    static std::shared_ptr<UsData> player(std::int64_t id, float x = 0, float y = 0) {
        auto record = std::make_shared<UsData>();
        record->roleId = id;
        record->kind = AnKind::PLAYER;
        record->category("monster");
        record->srcCid("m1");
        record->modelSrc("m1");
        record->px = x;
        record->py = y;
        return record;
    }
    // The hero registered as the hero entity and in the registry, its record the player's.
    std::shared_ptr<RolePlayer> makeHero(std::int64_t id) {
        // The global id and the player record are set before the entity receives its data, so
        // whatever looks up the hero during that call finds the new one. Entity and PlayerData
        // share one record, and a change through either is seen by both.
        auto record = std::make_shared<RoleData>();
        record->roleId = id;
        record->kind = AnKind::PLAYER;
        GlobalVar::roleId = id;
        PlayerData::getInstance().data(record);
        auto hero = std::make_shared<RolePlayer>();
        hero->data(record);
        RolePlayer::setHero(hero);
        ThingUtil::instance().add(hero);
        return hero;
    }

    // Gives the body's state machine the fixture controller.
    static engine::Animator* animate(Thing& thing) {
        auto* animator = thing.avatar()->getComponent<engine::Animator>();
        animator->setController(engine::AnimatorController::fromText(kController, "fixture"));
        return animator;
    }

    // Counts lines that begin with the given text, so a prefix may stop after the event name to
    // count that event with whatever values follow.
    int eventCount(const std::string& prefix) const {
        int count = 0;
        for (const auto& line : events) count += line.starts_with(prefix) ? 1 : 0;
        return count;
    }

    engine::GameObject* container = nullptr;
    // Lines are kept in the order the events were sent. The list starts empty because gtest builds
    // a new fixture object for each test.
    std::vector<std::string> events;
};

}  // namespace entities
