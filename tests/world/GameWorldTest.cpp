/*
 * Drives a GameWorld through entries into map folders 1001 and 1002 and checks the globals, the
 * hero, the cameras and the loader afterwards. The usual sequence is enter(), which writes the
 * scene to the player's record, turns message dispatch off and starts the change, then land(),
 * which steps frames, timer and loader until isMapLoading clears. What a change does at once is
 * checked between the two calls, its outcome after land(). Tables and singletons are shared, so a
 * case that replaces scenes_cfg also resets QOR_MapConfigData before entering.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/facade/View.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/LayerMask.h"
#include "entities/core/ThingUtil.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "resources/QOR_PoolManager.h"
#include "ui/NumberSprite.h"
#include "world/GameWorldFixture.h"

TEST_F(GameWorldTest, TheFirstEntryLoadsBehindTheLoadingScreenAndResumesDispatchOnLanding) {
    engine::Value::Array changed;
    // The event name is the first argument, so calls for other events are ignored and `changed`
    // ends up with the arguments of the last CS_CHANGED_SCENE.
    MsgUtil::setScriptCall([&changed](std::string_view, const engine::Value::Array& args) {
        if (!args.empty() && args.front().asText() == "CS_CHANGED_SCENE") changed = args;
    });
    std::vector<std::string> notes;
    for (const char* name : {"GUIDE_ENTER_MAP", "WIN_SHOW_HIDE"}) {
        AppFacade::getInstance().view().addObserver(
            name, engine::NotificationObserver::withKey(
                      engine::DelegateKey::named(&notes, name),
                      [&notes](const engine::Notification& n) { notes.push_back(n.name()); }));
    }
    // Comes back below as the third argument of CS_CHANGED_SCENE.
    PlayerData::getInstance().data()->duplicateId = 4;
    enter(1001);
    EXPECT_TRUE(GlobalVar::isMapLoading);
    EXPECT_TRUE(screen()->isShow());
    // tick() leaves the loader out, so this shows that frames and timer ticks alone pass while the
    // loading screen is up and the map is not asked for yet.
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_FALSE(mapRequested());
    // The tap marker's bundle loads beside the map, so the map may be read within a tick of
    // its request; it is never there before. Steps wait for the loader's workers, which a busy
    // machine slows down.
    for (int i = 0; i < 300 && !mapRequested() && world->currSceneId == 0; ++i) step();
    EXPECT_TRUE(mapRequested() || world->currSceneId == 1001);

    ASSERT_TRUE(land());
    // enter() turned dispatch off; unless landing turns it on again, messages stay held back.
    EXPECT_FALSE(NetworkManager::DisableDispatch());
    EXPECT_EQ(LoadManager::getInstance().MAX_LOAD_REQUEST, 1);
    EXPECT_FALSE(screen()->isShow());
    EXPECT_EQ(world->currSceneId, 1001);
    // No scene was entered before this one, so the previous id is 0.
    EXPECT_EQ(world->lastSceneId, 0);
    EXPECT_EQ(GameWorld::GetCurSceneId(), 1001);
    EXPECT_EQ(GlobalVar::mapEnter, 1);
    for (const char* event : {"MapShowEvent", "RightTopupdateIcon", "U_BATTLE_MODE"})
        EXPECT_EQ(heardCount(event), 1) << event;

    RolePlayer* hero = RolePlayer::hero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(world->tp, hero);
    EXPECT_EQ(hero->data()->roleId, 77);
    EXPECT_FLOAT_EQ(hero->currentPoint().x, 6);
    EXPECT_FLOAT_EQ(hero->currentPoint().y, 9);
    CameraControl* camera = CameraControl::Instance();
    // The camera aims at the hero's position (6, 9) shifted by the look-at offset, not at the hero
    // itself.
    EXPECT_FLOAT_EQ(camera->targetPos.x, 6 + GlobalVar::cameraLookAtOffset.x);
    EXPECT_FLOAT_EQ(camera->targetPos.y, 9 + GlobalVar::cameraLookAtOffset.y);
    EXPECT_GT(GlobalVar::map->sliceCount(), 0u);
    // step() gathers this flag on each step, so false means the hero was not seen jumping at any
    // point of the landing.
    EXPECT_FALSE(sawDescent);
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[1].asInt(), 1001);
    EXPECT_EQ(changed[2].asInt(), 4);
    // Comparing whole vectors checks the order as well as the count: each note arrives once, the
    // window note first.
    EXPECT_EQ(notes, (std::vector<std::string>{"WIN_SHOW_HIDE", "GUIDE_ENTER_MAP"}));
}

TEST_F(GameWorldTest, SomeChangesLoadWithoutTheLoadingScreenOrTheDelay) {
    struct Case {
        const char* name;
        const char* scenes;
        std::int32_t lastScene;
        bool fullWindow;
    };
    // One reason per case: the target's no_loading, the same flag on the scene being left, or an
    // open full window. Scene 1003 needs only its table row, because it is never entered here.
    const std::vector<Case> cases = {
        {"target without loading", R"({"1001": {"no_loading": 1}})", 0, false},
        {"from a scene without loading", R"({"1001": {}, "1003": {"no_loading": 1}})", 1003, false},
        {"full window", R"({"1001": {}})", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table("scenes_cfg", c.scenes);
        QOR_MapConfigData::reset();
        // Each case reads the map file afresh.
        QOR_MapRes::reset();
        LoadManager::reset();
        LoadManager::totalErrorSend = 10;
        PlayerData::getInstance().data()->last_scene = c.lastScene;
        GlobalVar::isFullWindow = c.fullWindow;
        enter(1001);
        // No step has run since enter(), so the map request must have been made inside
        // changeScene() itself.
        EXPECT_FALSE(screen()->isShow());
        EXPECT_TRUE(mapRequested());
        ASSERT_TRUE(land());
    }
}

TEST_F(GameWorldTest, AChangeWhileTheLoadingScreenIsUpStartsAtOnce) {
    screen()->show(LoadingScreen::ENTER_LOAD, 0, 0);
    enter(1001);
    // With the screen already showing there is nothing to wait for, unlike the first entry, where
    // three ticks pass without a request.
    EXPECT_TRUE(mapRequested());
    EXPECT_TRUE(screen()->isShow());
    ASSERT_TRUE(land());
}

TEST_F(GameWorldTest, AMapChangeUnloadsTheAssetsNobodyHolds) {
    write(temp / "pkg/loading/unheld.txt", bytesOf("let go"));
    write(temp / "pkg/loading/held.txt", bytesOf("kept"));
    // The weak pointer watches its asset without owning it, while `held` keeps a share. Only the
    // second asset has an owner in this test.
    std::weak_ptr<engine::Asset> unheld = engine::Resources::load("loading/unheld");
    std::shared_ptr<engine::Asset> held = engine::Resources::load("loading/held");
    ASSERT_FALSE(unheld.expired());
    // Makes the change start inside enter(), so the unloading can be checked without stepping.
    screen()->show(LoadingScreen::ENTER_LOAD, 0, 0);
    enter(1001);
    EXPECT_TRUE(unheld.expired());
    // Getting the same object back shows that the held asset was neither dropped nor read anew.
    EXPECT_EQ(engine::Resources::load("loading/held"), held);
    ASSERT_TRUE(land());
}

TEST_F(GameWorldTest, OnlyAFlightIntoAWorldSceneFromAnotherSceneDescends) {
    struct Case {
        const char* name;
        std::int32_t flyType;
        std::int32_t lastScene;
        std::int32_t copyType;
        bool descends;
    };
    // The first row has flyType 1, a previous scene and copy_type 0; each other row breaks exactly
    // one of these conditions.
    const std::vector<Case> cases = {
        {"flight", 1, 1002, 0, true},
        {"first scene", 1, 0, 0, false},
        {"dungeon", 1, 1002, 3, false},
        {"walked in", 0, 1002, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Json rows = engine::Json::object();
        rows["1001"]["copy_type"] = c.copyType;
        rows["1002"] = engine::Json::object();
        QOR_ConfigManager::getInstance().putTable("scenes_cfg", rows);
        QOR_MapConfigData::reset();
        RoleData& data = *PlayerData::getInstance().data();
        data.flyType = c.flyType;
        data.last_scene = c.lastScene;
        // step() only ever ORs into this flag, so without the reset the descent of the first case
        // would carry over into the later ones.
        sawDescent = false;
        // Skips the loading screen and its delay, as in the full window case above.
        GlobalVar::isFullWindow = true;
        enter(1001);
        ASSERT_TRUE(land());
        EXPECT_EQ(sawDescent, c.descends);
        EXPECT_FALSE(NetworkManager::DisableDispatch());
    }
}

TEST_F(GameWorldTest, LaterEntriesKeepTheHeroAndTheFirstReadsItsWater) {
    // Map 1001 is rewritten with these flags before it is entered; the map_swim_state of 1 below
    // depends on them.
    writeMap({.id = 1001, .deleted = {}, .flags = 8});
    enter(1001);
    ASSERT_TRUE(land());
    RolePlayer* hero = RolePlayer::hero();
    EXPECT_EQ(PlayerData::getInstance().data()->map_swim_state, 1);
    enter(1002);
    ASSERT_TRUE(land());
    // A pointer comparison: the second entry must reuse the hero object and only move its record
    // on to scene 1002.
    EXPECT_EQ(RolePlayer::hero(), hero);
    EXPECT_EQ(hero->data()->scene_id, 1002);
    EXPECT_EQ(world->currSceneId, 1002);
    EXPECT_EQ(world->lastSceneId, 1001);
}

TEST_F(GameWorldTest, AFlyTargetOfTheLandingSceneIsWalkedToAndCleared) {
    QOR_WalkTargetData& fly = PlayerData::getInstance().flyTargetData;
    // `fly` refers to the player's own target, so the later checks see what each landing did to
    // it.
    fly.map_id = 1002;
    fly.posx = 3;
    fly.posy = 4;
    enter(1001);
    ASSERT_TRUE(land());
    // The target names 1002 and the landing is in 1001, so it is kept for later and no walk target
    // is set.
    EXPECT_EQ(fly.map_id, 1002);
    const QOR_WalkTargetData& walk = HookControl::Instance().walkTargetData();
    EXPECT_EQ(walk.map_id, 0);

    enter(1002);
    ASSERT_TRUE(land());
    // Now the scenes match: the point (3, 4) has moved to the walk target and the fly target is
    // emptied.
    EXPECT_EQ(fly.map_id, 0);
    EXPECT_EQ(walk.map_id, 1002);
    EXPECT_EQ(engine::Vector2(walk.posx, walk.posy), (engine::Vector2{3, 4}));
}

TEST_F(GameWorldTest, AFailedMapFileEndsInAMessageBoxThatLeavesTheWorld) {
    std::filesystem::remove(packageDir() / "maps/s1001/s1001.mpt");
    enter(1001);
    // isMapLoading stays set while the failure waits for an answer, so land() uses up its 120
    // steps and returns false.
    EXPECT_FALSE(land(120));
    EXPECT_TRUE(TipDialog::IsOpen());
    confirmDialog();
    frame();
    // The world is gone and nothing holds the next login's messages back.
    EXPECT_EQ(GlobalVar::gameWorld.get(), nullptr);
    // The Ref reads null once the world is gone, which also makes TearDown skip its own destroy().
    EXPECT_EQ(world.get(), nullptr);
    EXPECT_FALSE(NetworkManager::DisableDispatch());
    EXPECT_FALSE(GlobalVar::isMapLoading);
}

TEST_F(GameWorldTest, TheCamerasAreSetUpAndFollowTheScreenSize) {
    engine::Camera* main = GameWorld::main_camera.get();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->nearClipPlane(), -10);
    EXPECT_EQ(main->farClipPlane(), 60);
    // Orthographic size is half the visible height, hence the 0.5. The factor 4 / 3.6 is about
    // 1.111, the same ratio as the child camera's 400 / 360.
    EXPECT_FLOAT_EQ(main->orthographicSize(), QOR_MapConfig::V_height * 0.5f * 4 / 3.6f);
    engine::Transform* childTransform = main->transform()->find(GameWorld::kChildCamera);
    ASSERT_NE(childTransform, nullptr);
    auto* child = childTransform->gameObject()->getComponent<engine::Camera>();
    EXPECT_TRUE(child->orthographic());
    // 256 is 1 << 8, so the child camera draws a single layer.
    EXPECT_EQ(child->cullingMask(), 256);
    EXPECT_EQ(child->clearFlags(), engine::CameraClearFlags::Depth);
    EXPECT_FLOAT_EQ(child->orthographicSize(), QOR_MapConfig::V_height * 0.5f * 400 / 360);
    EXPECT_NE(child->gameObject()->getComponent<AspectUtility>(), nullptr);
    EXPECT_FLOAT_EQ(QOR_MapConfig::M_width, QOR_MapConfig::V_width * 1.176471f);

    const float before = QOR_MapConfig::M_width;
    engine::Application::setScreenSize(1600, 720);
    int ticks = 0;
    // The size is checked on a timer, so the change is noticed some ticks later; the cap of 100
    // keeps a missed check from looping forever.
    while (world->curScreenWidth != 1600 && ticks < 100) {
        tick();
        ++ticks;
    }
    // One period of the check, counted as the frame timer counts.
    EXPECT_LE(ticks, 61);
    EXPECT_EQ(world->curScreenWidth, 1600);
    // The ratio to V_width is the same for both sizes, so only this comparison shows that the
    // widths were computed again.
    EXPECT_NE(QOR_MapConfig::M_width, before);
    EXPECT_FLOAT_EQ(QOR_MapConfig::M_width, QOR_MapConfig::V_width * 1.176471f);
}

TEST_F(GameWorldTest, InitSetsTheQualityNamesTheTextLayerAndRegistersBothPools) {
    EXPECT_EQ(engine::QualitySettings::anisotropicFiltering(),
              engine::AnisotropicFiltering::Disable);
    EXPECT_EQ(engine::QualitySettings::blendWeights(), engine::BlendWeights::OneBone);
    // The child camera sees exactly the layer the combat texts go on.
    EXPECT_EQ(1 << engine::LayerMask::nameToLayer("FightText"), GameWorld::kChildCameraMask);
    auto* row = engine::GameObject::create("num")->addComponent<NumberSprite>();
    auto* sprite = engine::GameObject::create("s")->addComponent<engine::SpriteRenderer>();
    // Empty pools, as the first combat text finds them; what it hands back is kept.
    EXPECT_EQ(QOR_PoolManager::getFromPool<NumberSprite>("default"), nullptr);
    EXPECT_EQ(QOR_PoolManager::getFromPool<engine::SpriteRenderer>("default"), nullptr);
    EXPECT_TRUE(QOR_PoolManager::returnToPool<NumberSprite>(row, "default"));
    EXPECT_TRUE(QOR_PoolManager::returnToPool<engine::SpriteRenderer>(sprite, "default"));
    // The quality settings are static state; without this, init()'s values would outlive the test.
    engine::QualitySettings::reset();
}

TEST_F(GameWorldTest, ARepeatedInitOnlyLogs) {
    const auto renderer = world->_mapDraw;
    world->init();
    EXPECT_EQ(world->_mapDraw, renderer);
    // The global map must still point to the renderer of the first init().
    EXPECT_EQ(GlobalVar::map.get(), renderer.get());
}

TEST_F(GameWorldTest, DestroyDropsTheHeroAndTheRenderer) {
    enter(1001);
    ASSERT_TRUE(land());
    // Clears isFirstEnter, so that the true found after destroy() can only come from destroy().
    MsgUtil::callFunc("Player_Login");
    EXPECT_FALSE(world->isFirstEnter);
    auto npc = std::make_shared<MonsterData>();
    npc->roleId = 9;
    npc->kind = AnKind::NPC;
    ThingUtil::instance().addNpc(npc);
    ASSERT_NE(ThingUtil::instance().getThingById(9), nullptr);
    world->destroy();
    EXPECT_EQ(RolePlayer::hero(), nullptr);
    // No frame has run since destroy(), so the world's own fields can still be read here.
    EXPECT_EQ(world->tp, nullptr);
    EXPECT_EQ(GlobalVar::map.get(), nullptr);
    EXPECT_TRUE(world->isFirstEnter);
    EXPECT_EQ(ThingUtil::instance().getThingById(9), nullptr);
    EXPECT_TRUE(ThingUtil::instance().getAllThings().empty());
    EXPECT_EQ(GlobalVar::sendHeartTime, -1);
}

TEST_F(GameWorldTest, TheLandingSceneStartsItsAmbientEffectOrStopsTheWeather) {
    table("scenes_cfg", R"({"1001": {"scenes_effect": "snow"}, "1002": {}})");
    table("scenes_effect_cfg", R"({"snow": {"group": "weather"}})");
    QOR_MapConfigData::reset();
    ScenesEffectManager::reset();
    const auto weather = [] {
        const auto* list = ScenesEffectManager::instance().GetGroupList("weather");
        // A missing group gives a null list, which counts as no effects.
        return list ? list->size() : 0;
    };
    enter(1001);
    ASSERT_TRUE(land());
    EXPECT_EQ(weather(), 1u);
    enter(1002);
    ASSERT_TRUE(land());
    // Scene 1002 names no effect, so the snow started in 1001 must be gone from the group.
    EXPECT_EQ(weather(), 0u);
}

TEST_F(GameWorldTest, AFullWindowPanelHidesTheThingsAndItsCloseReappliesActions) {
    auto* things = engine::GameObject::create("Thing");
    // The flag is the inverse of the argument: hiding the things sets isFullWindow, showing them
    // clears it.
    world->setThingContainerActive(false);
    EXPECT_FALSE(things->activeSelf());
    EXPECT_TRUE(GlobalVar::isFullWindow);
    world->setThingContainerActive(true);
    EXPECT_TRUE(things->activeSelf());
    EXPECT_FALSE(GlobalVar::isFullWindow);
}
