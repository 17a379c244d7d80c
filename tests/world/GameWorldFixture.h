#pragma once

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "resources/LoadManager.h"
#include "ui/AspectUtility.h"
#include "world/MapDrawFixture.h"

// The world of a main scene entering map folders 1001 and 1002 (the hero's record says which);
// frames, the "default" timer and the loader are stepped together.
class GameWorldTest : public MapDrawTest {
  protected:
    void SetUp() override {
        MapDrawTest::SetUp();
        writeMap({.id = 1002, .deleted = {}});
        table("scenes_cfg", R"({"1001": {}, "1002": {}})");
        RoleData& data = *PlayerData::getInstance().data();
        data.roleId = 77;
        data.scene_id = 1001;
        data.px = 6;
        data.py = 9;
        GlobalVar::roleId = 77;
        for (const char* event : {"MapShowEvent", "RightTopupdateIcon", "U_BATTLE_MODE"})
            listen(event);
        world = engine::GameObject::create("GameWorld")->addComponent<GameWorld>();
        world->init();
    }
    void TearDown() override {
        if (GameWorld* live = world.get()) live->destroy();
        MapDrawTest::TearDown();
    }

    LoadingScreen* screen() { return LoadingScreen::getInstance(); }
    // A frame and a tick of the "default" timer, without the loader.
    void tick() {
        frame();
        QOR_FrameTimerManager::frameHandle();
    }
    void step() {
        tick();
        auto& loader = LoadManager::getInstance();
        loader.waitForInFlight(10);
        loader.OnFrame();
        if (RolePlayer* hero = RolePlayer::hero()) sawDescent |= hero->jumpingToMap;
    }
    // Steps until the hero has landed; false when it has not within 10 s of game time.
    bool land(int limit = 300) {
        for (int i = 0; i < limit && GlobalVar::isMapLoading; ++i) step();
        return !GlobalVar::isMapLoading;
    }
    void enter(std::int32_t scene) {
        PlayerData::getInstance().data()->scene_id = scene;
        NetworkManager::DisableDispatch(true);
        world->changeScene(scene, false);
    }
    // The renderer has asked for the map file of the scene being entered.
    bool mapRequested() const { return !world->_mapDraw->mptPath.empty(); }

    engine::Ref<GameWorld> world;
    bool sawDescent = false;
};
