/*
 * Provides the world tests with a clean set of singletons, a camera and map folders written into
 * the test's package. The reset runs before and after each test, so state neither comes in from an
 * earlier test nor goes on to a later one. Map files are saved by MapData itself and then copied
 * into the package together with an encoded mini map, so that the loader reads them like real
 * ones. Extra pictures, tables and event listeners are added by the tests before the load that
 * needs them.
 */
#pragma once

#include <webp/encode.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "NavMeshFixtures.h"
#include "combat/HookControl.h"
#include "combat/effects/QOR_EffectManager.h"
#include "combat/effects/QOR_ResidueShadowManager.h"
#include "core/AppFacade.h"
#include "core/GlobalVar.h"
#include "core/MsgUtil.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "engine/codec/JsonReader.h"
#include "engine/motion/Tweens.h"
#include "entities/PlayerData.h"
#include "entities/RolePlayer.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/RoleData.h"
#include "net/NetworkManager.h"
#include "tools/MapEditManager.h"
#include "ui/LoadingScreen.h"
#include "ui/QOR_TextTweenDelay.h"
#include "ui/TipDialog.h"
#include "ui/UiPackageFixture.h"
#include "world/AudioManager.h"
#include "world/CameraControl.h"
#include "world/GameWorld.h"
#include "world/MapData.h"
#include "world/MapDraw.h"
#include "world/MapUtil.h"
#include "world/QOR_MapConfig.h"
#include "world/QOR_MapConfigData.h"
#include "world/QOR_MapDivider.h"
#include "world/QOR_MapJumpingUtil.h"
#include "world/QOR_MapRes.h"
#include "world/QOR_SceneRange.h"
#include "world/QOR_ShakeUtil.h"
#include "world/ScenesEffectManager.h"
#include "world/ThingContainer.h"

// A map folder as the package holds it: the `.mpt` written by the game's own writer, a WebP
// mini map and slice pictures.
struct MapFolder {
    std::int32_t id = 1001;
    std::int32_t columns = 8;
    std::int32_t rows = 6;
    // Scales the slices: 256 makes a slice 306 map units wide, and other sizes change that width
    // in proportion.
    std::int32_t tileSize = 256;
    std::vector<std::pair<std::int32_t, std::int32_t>> deleted;  // column, row
    // Every cell's flags.
    std::int32_t flags = 0;
    // Two navigation triangles over the whole map.
    bool mesh = false;
};

// The world's singletons reset around each test, on a UI package in a temp folder: a "Main"
// object for the camera, a main camera, the 800x600 screen, tables put by each test.
class MapSceneTest : public UiPackageTest {
  protected:
    // The base comes first because the package has to exist, and the reset comes before the
    // objects are created. The camera is added last, then one frame runs so that the new objects
    // take part in the scene.
    void SetUp() override {
        UiPackageTest::SetUp();
        resetWorld();
        engine::GameObject::create("Main");
        auto* cameraObject = engine::GameObject::create("Main Camera");
        cameraObject->setTag("MainCamera");
        cameraObject->addComponent<engine::Camera>();
        frame();
    }
    void TearDown() override {
        // The loading screen is an object of its own and may not exist; it is disposed before the
        // reset and before the base takes the package down.
        if (auto* screen = LoadingScreen::getInstance()) screen->dispose();
        resetWorld();
        UiPackageTest::TearDown();
    }
    // Covers the static switches and hooks as well as the singletons. A new singleton or static
    // field that world code changes has to be added here, or its value carries over into the next
    // test.
    static void resetWorld() {
        QOR_MapJumpingUtil::reset();
        QOR_FrameTimerManager::clear();
        QOR_MapRes::reset();
        QOR_MapConfig::reset();
        QOR_SceneRange::reset();
        QOR_MapConfigData::reset();
        QOR_MapDivider::reset();
        QOR_ConfigManager::reset();
        QOR_ConfigParser::reset();
        CommonConfig::reset();
        MapUtil::mapData.reset();
        PlayerData::reset();
        GlobalVar::reset();
        MsgUtil::reset();
        AppFacade::reset();
        HookControl::reset();
        NetworkManager::reset();
        AudioManager::reset();
        RolePlayer::setHero(nullptr);
        ThingUtil::reset();
        ScenesEffectManager::reset();
        QOR_ResidueShadowManager::reset();
        QOR_EffectManager::reset();
        QOR_TextTweenDelay::dispose();
        MapEditManager::reset();
        MapDraw::LoadAll = false;
        MapEditManager::reset();
        NPCSpawnData::reset();
        GameWorld::hooks = {};
        GameWorld::main_camera.reset();
        QOR_ShakeUtil::reset();
        engine::Tweens::reset();
    }

    // The text must be valid JSON, as the parse result is dereferenced straight away.
    static void table(const std::string& name, std::string_view json) {
        QOR_ConfigManager::getInstance().putTable(name, *engine::JsonReader::parse(json));
    }

    static engine::Bytes webp(int width, int height) {
        engine::Texture texture(width, height);
        std::uint8_t* out = nullptr;
        // The encoder allocates the output itself. The bytes are copied before that buffer is
        // given back with WebPFree, and the row stride is four bytes per pixel.
        auto size =
            WebPEncodeLosslessRGBA(reinterpret_cast<const std::uint8_t*>(texture.pixels().data()),
                                   texture.width(), texture.height(), texture.width() * 4, &out);
        engine::Bytes bytes(out, out + size);
        WebPFree(out);
        return bytes;
    }

    // The map file and mini map of a folder; slice pictures are added with slicePicture.
    void writeMap(const MapFolder& folder) {
        MapData map;
        map.mapId = folder.id;
        map.tileSize = folder.tileSize;
        map.cellWidth = 100;
        map.cellHeight = 100;
        // With the defaults, 8 columns give a width of 8 * 306 = 2448 and 24 whole cells of 100.
        // The height is 6 * 306 / 0.5299193, about 3464.7, cut to 3464 and raised by one to 3465,
        // which gives 34 cells.
        const float sliceWidth = folder.tileSize / 256.0f * 306;
        map.gridWidth = static_cast<std::int32_t>(folder.columns * sliceWidth);
        map.gridHeight = static_cast<std::int32_t>(folder.rows * sliceWidth / 0.5299193f) + 1;
        map.gridXNum = map.gridWidth / map.cellWidth;
        map.gridYNum = map.gridHeight / map.cellHeight;
        // The outer index is the row and the inner one the column; every cell gets the same flags.
        map.gridData.assign(map.gridYNum, std::vector<std::int32_t>(map.gridXNum, folder.flags));
        map.areaData.assign(map.gridYNum, std::vector<std::int32_t>(map.gridXNum, 1));
        if (folder.mesh) {
            const float w = map.gridWidth * 0.01f;
            const float h = map.gridHeight * 0.01f;
            // The unit square is stretched to the map's size in hundredths, so a width of 2448
            // becomes 24.48.
            map.cellVector = navfixtures::squares({{0, 0}}, 1, [w, h](engine::Vector2 p) {
                return engine::Vector2{p.x * w, p.y * h};
            });
        }
        for (auto [column, row] : folder.deleted)
            map.delList.push_back({static_cast<float>(column), static_cast<float>(row)});
        const std::string id = std::to_string(folder.id);
        const auto scratch = temp / ("s" + id + ".mpt");
        // The map is saved to a scratch file first, because save writes to a path while the
        // package takes bytes. A failed assertion leaves only this method, and the calling test
        // goes on without the map.
        ASSERT_TRUE(map.save(scratch.string()));
        std::ifstream in(scratch, std::ios::binary);
        inPackage("maps/s" + id + "/s" + id + ".mpt",
                  engine::Bytes(std::istreambuf_iterator<char>(in), {}));
        inPackage(mapFile(folder.id, "s" + id + "_s.webp"), webp(64, 64));
    }
    // Gives the path inside the package, for example maps/s1001/sky.webp for map 1001.
    static std::string mapFile(std::int32_t id, const std::string& name) {
        return "maps/s" + std::to_string(id) + "/" + name;
    }
    void picture(std::int32_t id, const std::string& name, int side) {
        inPackage(mapFile(id, name), webp(side, side));
    }
    // Takes the column before the row, while the file name has the row first: column 1 and row 0
    // of map 1001 become s1001_0_1.webp.
    void slicePicture(std::int32_t id, std::int32_t column, std::int32_t row, int side) {
        const std::string s = std::to_string(id);
        picture(id, "s" + s + "_" + std::to_string(row) + "_" + std::to_string(column) + ".webp",
                side);
    }
    // Events of the event bus that the test listens to, in arrival order.
    void listen(const std::string& event) {
        // The handler is keyed by this test and the event name. It keeps its own copy of the name,
        // since the argument may be gone when the event arrives.
        MsgUtil::addEventListener(event,
                                  MsgUtil::funcDelegate::withKey(
                                      engine::DelegateKey::named(this, event.c_str()),
                                      [this, event](const std::any&) { heard.push_back(event); }));
    }
    // Counts the arrivals since the list was last cleared; an event the test does not listen to
    // stays at 0.
    int heardCount(const std::string& event) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), event));
    }

    std::vector<std::string> heard;
};
