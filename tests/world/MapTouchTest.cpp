/*
 * Checks what a touch on the map does: a walk, a swipe that changes the ride, an action on a
 * tapped entity, or nothing. Touches are played by setting the mouse position and calling the
 * world's press and release handlers. Their effects are read from the hero's walk path, the
 * player's selection and the two records kept by the test, one of script events and one of ride
 * requests. Set-up has to enter the scene and land the hero first, since a hero in descent cannot
 * move.
 */
#include <gtest/gtest.h>

#include <luajit-2.1/lua.hpp>
#include <optional>
#include <string>
#include <vector>

#include "combat/effects/QOR_EffectManager.h"
#include "core/LuaManager.h"
#include "core/LuaScriptMgr.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Ray.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "entities/living/AnimalPlayer.h"
#include "entities/records/AnKind.h"
#include "entities/records/MonsterData.h"
#include "entities/records/SceneObjData.h"
#include "entities/records/UsData.h"
#include "ui/JoyStick.h"
#include "world/GameWorldFixture.h"

// A landed hero on a walkable map; the scripts' events and the ride requests (the ride id the
// hero's record holds when the scripts hear of it) are recorded, tapped entities stand on the ray
// under the taps.
class MapTouchTest : public GameWorldTest {
  protected:
    // The recorders and the tap marker are put in place before the scene is entered. The list of
    // events is emptied at the very end, so that those of the entry and the landing do not count
    // in the tests.
    void SetUp() override {
        GameWorldTest::SetUp();
        writeMap({.id = 1001, .deleted = {}, .mesh = true});
        MsgUtil::setScriptCall([this](std::string_view, const engine::Value::Array& args) {
            // The first argument is the event's name. All arguments are kept for the latest call
            // only, so index 0 of lastArgs is the name and the event's own values start at 1.
            if (!args.empty()) events.push_back(args.front().asText());
            lastArgs = args;
        });
        scripts = engine::GameObject::find("Main")->addComponent<LuaScriptMgr>();
        LuaManager::instance().lua = scripts;
        lua_State* L = scripts->lua()->engine().native();
        // The test itself travels as the closure's upvalue, because a Lua function has to be a
        // static one and could not reach the recorder otherwise.
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &MapTouchTest::noteRide, 1);
        lua_setglobal(L, "noteRide");
        // Replaces the scripts' ride handler, so that a ride request ends in noteRide.
        scripts->lua()->engine().doString(
            "ActorFunc = {}; function ActorFunc.ChangeMount(state) noteRide() end");
        // Level 20 opens the hero's seat; the swipe tests stand on both sides of it with levels 25
        // and 19.
        table("global_cfg", R"({"role_heroseat_open_lv": {"IntegerValue": 20}})");
        // The tap marker, as if its bundle had loaded.
        marker = engine::GameObject::create("mouse_effect");
        QOR_EffectManager::getInstance().mouseeffect = marker;
        enter(1001);
        ASSERT_TRUE(land());
        hero = RolePlayer::hero();
        events.clear();
    }
    // A press and a release on the click layer at two screen points.
    void touch(engine::Vector2 from, engine::Vector2 to) {
        // The handlers are given an empty event, so the finger's position has to be set in the
        // input before each call.
        engine::Input::setMousePosition(from);
        world->onMouseDown({});
        engine::Input::setMousePosition(to);
        world->onMouseUp({});
    }
    // Press and release at the same point, by default the middle of the 800x600 screen, where the
    // ray of the placed entities also runs.
    void tap(engine::Vector2 at = {400, 300}) { touch(at, at); }
    // Adds an entity to the scene and returns its record, which the test may go on changing before
    // the tap. It must be called after the scene is entered, as it needs the main camera.
    template <typename Record>
    std::shared_ptr<Record> thing(std::int64_t id, std::int32_t kind) {
        auto record = std::make_shared<Record>();
        record->roleId = id;
        record->kind = kind;
        record->scene_id = 1001;
        // Apart on the ground, so a walk shows which one it goes to.
        record->px = 2.0f + static_cast<float>(placed);
        record->py = 3;
        // Each new entity stands nearer the camera on the ray under the taps, so it is picked.
        const std::shared_ptr<AnimalPlayer> entity = ThingUtil::instance().addAnimal(record);
        const engine::Ray ray = engine::Camera::main()->screenPointToRay({400, 300, 0});
        // The first entity stands 20 units along the ray, the second 19, and so on. The counter is
        // raised here, after the record's own place was taken from it. With more than 20 entities
        // the distance would reach zero and the later ones would no longer stand in front of the
        // camera.
        entity->gRoot()->transform()->setPosition(ray.point(20.0f - static_cast<float>(placed++)));
        entity->gRoot()->addComponent<engine::BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
        entity->hpObj = engine::GameObject::create("hp");
        entity->hpObj->setActive(false);
        return record;
    }
    void pass(double seconds) {
        // The added half rounds to the nearest count of frames, so that 0.6 s gives 6 even when
        // the product falls just short of 6.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) frame(0.1);
    }
    // Where the hero's walk ends; none while it stands.
    std::optional<engine::Vector2> walkEnd() const {
        if (hero->walkPath.empty()) return std::nullopt;
        return hero->walkPath.back();
    }
    static engine::Vector2 placeOf(std::int64_t id) {
        // The id must belong to an entity already added, since the result is dereferenced at once.
        return ThingUtil::instance().getThingById(id)->currentPoint();
    }
    static engine::GameObject* hpBar(std::int64_t id) {
        return ThingUtil::instance().getThingById(id)->hpObj.get();
    }
    // Searches the script events recorded since the last clear, whatever their arguments were.
    bool heard(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    // The hero's ride state follows its record's ride id.
    void TearDown() override {
        // The Lua manager still points to the component made in set-up, so it is reset before the
        // base takes the world down.
        LuaManager::reset();
        GameWorldTest::TearDown();
    }
    // Reads the ride id from the hero's record at the moment of the call, so the recorded value is
    // the one the scripts would find. It leaves no result for Lua.
    static int noteRide(lua_State* L) {
        auto* self = static_cast<MapTouchTest*>(lua_touserdata(L, lua_upvalueindex(1)));
        self->rides.push_back(self->hero->usData()->mountsData);
        return 0;
    }
    void ride(RideState state) const {
        // Indexed by the number of the ride state, so state 2, on the sword, gives 10000. The
        // record and the hero's current ride are set alike, as a difference between them would
        // look like a change still under way.
        constexpr std::int32_t kRideIds[] = {0, 500, 10000, 1, 4000};
        hero->usData()->mountsData = kRideIds[static_cast<int>(state)];
        hero->curMountId = hero->usData()->mountsData;
    }

    RolePlayer* hero = nullptr;
    int placed = 0;
    std::vector<std::string> events;
    engine::Value::Array lastArgs;
    std::vector<std::int32_t> rides;
    engine::GameObject* marker = nullptr;
    LuaScriptMgr* scripts = nullptr;
};

// A tap in the middle of the screen leads to the camera's own x and to its y plus the camera's
// fixed offset. The marker is put at that point, and the tap selects no entity.
TEST_F(MapTouchTest, AGroundTapWalksToThePointUnderTheFinger) {
    const engine::Vector2 centre = CameraControl::Instance()->camPos;
    tap();
    ASSERT_TRUE(walkEnd());
    const engine::Vector2 point = *walkEnd();
    EXPECT_NEAR(point.x, centre.x, 1e-4);
    EXPECT_NEAR(point.y, centre.y + QOR_MapConfig::CAM_DIFF_Z, 1e-4);
    EXPECT_TRUE(heard("ON_WORLD_REMOVE"));
    EXPECT_EQ(marker->transform()->localPosition(), (engine::Vector3{point.x, -0.1f, point.y}));
    EXPECT_EQ(HookControl::Instance().walkTargetData().map_id, 1001);
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 0);

    // 100 pixels to the right is 4 / scale / 405 world units per pixel further.
    hero->stopMove(true, false);
    tap({500, 300});
    ASSERT_TRUE(walkEnd());
    EXPECT_NEAR(walkEnd()->x - point.x, 100 * 4 / GlobalVar::scaleRatio / 405, 1e-3);
}

// The same tap is refused for three separate reasons: there is no mesh under it, the hero is
// locked, or an arena fight is on. None of them may start a walk or reach the scripts.
TEST_F(MapTouchTest, TapsOffTheMeshWhileLockedOrInAnArenaAreIgnored) {
    struct Case {
        const char* name;
        engine::Vector2 at;
        bool locked;
        bool arena;
    };
    const std::vector<Case> cases = {
        {"off the mesh", {400, 5000}, false, false},
        {"movement locked", {400, 300}, true, false},
        {"arena", {400, 300}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hero->stopMove(true, false);
        events.clear();
        // The lock lasts 10 s, longer than the case needs, and is taken off by hand afterwards so
        // that the next case starts free.
        if (c.locked)
            hero->actionControl.setActionState(ActionSlot::STATE_COLLECT, false, false, false,
                                               false, false, false, 10);
        GlobalVar::isArenaFighting = c.arena;
        tap(c.at);
        EXPECT_FALSE(walkEnd());
        EXPECT_FALSE(heard("ON_WORLD_REMOVE"));
        hero->actionControl.disableActionState(ActionSlot::STATE_COLLECT);
        GlobalVar::isArenaFighting = false;
    }
}

// The limit itself still counts as a tap: 100 pixels start a walk and request no ride, 101 pixels
// make a swipe. Upwards on foot it takes mount 3.
TEST_F(MapTouchTest, AReleaseMoreThanAHundredPixelsAwayIsASwipe) {
    GlobalVar::mountId = 3;
    touch({400, 300}, {400, 400});
    EXPECT_TRUE(rides.empty());
    EXPECT_TRUE(walkEnd());
    touch({400, 300}, {400, 401});
    EXPECT_EQ(rides, (std::vector<std::int32_t>{3}));
    EXPECT_TRUE(heard("ON_PRESS_TO_CHANGE_MOUNT"));
    // Now mounted, the hero gets a swipe down from 300 to 199, again 101 pixels, and dismounts
    // with ride id 0. The list has not been cleared, so both requests are in it.
    ride(RideState::Mount);
    touch({400, 300}, {400, 199});
    EXPECT_EQ(rides, (std::vector<std::int32_t>{3, 0}));
}

// Each case gives the present ride state, the owned mount and sword (0 for none) and the ride ids
// expected to be sent. Up moves on from mount to sword and from sword to the ground; down on foot
// takes the seat with id 4000. In a fight up does nothing, but down still dismounts. An empty list
// means that the scripts must not be asked.
TEST_F(MapTouchTest, SwipesChooseTheRideByTheRideState) {
    struct Case {
        const char* name;
        std::int32_t ride;
        std::int32_t mount, sword;
        bool fighting;
        bool up;
        std::vector<std::int32_t> sent;
    };
    const std::vector<Case> cases = {
        {"on foot, nothing to ride", 0, 0, 0, false, true, {}},
        {"on foot, only a sword", 0, 0, 9, false, true, {9}},
        {"mounted, to the sword", 1, 3, 9, false, true, {9}},
        {"mounted without a sword", 1, 3, 0, false, true, {0}},
        {"on the sword", 2, 3, 9, false, true, {0}},
        {"swimming", 3, 3, 9, false, true, {}},
        {"fighting, up", 0, 3, 9, true, true, {}},
        {"fighting, down dismounts", 1, 3, 9, true, false, {0}},
        {"on foot, down takes the first seat", 0, 3, 9, false, false, {4000}},
        {"sitting, down", 4, 3, 9, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rides.clear();
        ride(static_cast<RideState>(c.ride));
        GlobalVar::mountId = c.mount;
        GlobalVar::swordId = c.sword;
        PlayerData::getInstance().data()->fight_state = c.fighting ? 1 : 0;
        // Above the level needed for the seat, so a case without a request is not due to the
        // level.
        PlayerData::getInstance().data()->lvl(25);
        if (c.up) {
            world->ChangeMountUp();
        } else {
            world->ChangeMountDown();
        }
        EXPECT_EQ(rides, c.sent);
    }
    rides.clear();
    ride(RideState::None);
    // One level below the limit of 20, the swipe that took the seat above must now send nothing.
    PlayerData::getInstance().data()->lvl(19);
    world->ChangeMountDown();
    EXPECT_TRUE(rides.empty());
}

// The entities are added one after another and none is removed. As each new one stands in front of
// the earlier ones, a tap at the same point reaches the latest.
TEST_F(MapTouchTest, EntityTapsActByKind) {
    auto npc = thing<MonsterData>(100001, AnKind::NPC);
    tap();
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 100001);
    EXPECT_TRUE(heard("ON_CLICK_NPC"));
    EXPECT_EQ(lastArgs[2].asText(), "100001");

    events.clear();
    thing<MonsterData>(4001002, AnKind::COLLECT);
    tap();
    EXPECT_TRUE(heard("COLLECT_TARGET"));
    // A collectable of this kind is reported to the scripts, but the hero is not sent to it.
    EXPECT_FALSE(walkEnd());

    auto drop = thing<SceneObjData>(55, AnKind::SCENE_OBJ);
    // Can be set after the entity was added, because the tap is what reads it.
    drop->subType = ActorSceneObjType::eDrop;
    tap();
    ASSERT_TRUE(walkEnd());
    EXPECT_EQ(*walkEnd(), placeOf(55));
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 55);

    auto item = thing<SceneObjData>(56, AnKind::SCENE_OBJ);
    item->subType = ActorSceneObjType::eCollect;
    item->cid("30002");
    tap();
    EXPECT_TRUE(heard("CLICK_COLLECT_ITEM"));
    ASSERT_EQ(lastArgs.size(), 4u);
    // The id is sent as 16 hexadecimal digits: 56 is 3 * 16 + 8, hence 38 at the end.
    EXPECT_EQ(lastArgs[1].asText(), "0000000000000038");
    EXPECT_EQ(lastArgs[2].asText(), "30002");
    EXPECT_FALSE(lastArgs[3].asBool()) << "the automatic battle is off";

    thing<MonsterData>(70, AnKind::PET);
    tap();
    ASSERT_TRUE(walkEnd());
    EXPECT_EQ(*walkEnd(), placeOf(70));

    events.clear();
    // The drop's bar is switched on by hand, so that the tap on the player has something to hide.
    hpBar(55)->setActive(true);
    auto other = thing<MonsterData>(90, AnKind::PLAYER);
    other->maxHp(200);
    other->hp(150);
    other->lvl(33);
    other->nickname(std::string("Rival"));
    tap();
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 90);
    ASSERT_TRUE(heard("ON_MONSTER_HP"));
    // After the event's name come the hit points and their maximum; the id, the name and the level
    // follow at 6, 7 and 9.
    EXPECT_EQ(lastArgs[1].asInt(), 150);
    EXPECT_EQ(lastArgs[2].asInt(), 200);
    EXPECT_EQ(lastArgs[6].asInt(), 90);
    EXPECT_EQ(lastArgs[7].asText(), "Rival");
    EXPECT_EQ(lastArgs[9].asInt(), 33);
    // The NPC then the drop were selected before: the drop's head goes, the player's shows.
    EXPECT_FALSE(hpBar(55)->activeSelf());
    EXPECT_TRUE(hpBar(90)->activeSelf());
}

// The second tap comes 0.6 s after the first, too late for a double tap, and the battle goes on.
// It still counts as the first tap of a new pair, so the third one, 0.4 s later, stops the battle
// without starting a walk.
TEST_F(MapTouchTest, DuringTheBattleAGroundDoubleTapStopsItAndAMonsterTapIsItsTarget) {
    HookControl::Instance().Start(1);
    ASSERT_TRUE(GlobalVar::hooking);
    tap();
    pass(0.6);
    tap();
    EXPECT_TRUE(GlobalVar::hooking);
    pass(0.4);
    tap();
    EXPECT_FALSE(GlobalVar::hooking);
    EXPECT_FALSE(walkEnd());

    // The double tap ended the battle, so it is started again. A monster tap then becomes both the
    // battle's target and the player's selection and must leave the battle running.
    HookControl::Instance().Start(1);
    thing<MonsterData>(3000, AnKind::MONSTER);
    tap();
    EXPECT_EQ(PlayerData::getInstance().HookSelectedId, 3000);
    EXPECT_EQ(PlayerData::getInstance().selectedId(), 3000);
    EXPECT_TRUE(heard("ON_MONSTER_HP"));
    EXPECT_TRUE(GlobalVar::hooking);
}

// While the joystick is not available, the tick passes 0, 0 although the stick is held at 3, 4.
// Once it is available, the hero gets 3, -4.
TEST_F(MapTouchTest, TheJoystickTickPassesTheStickWithYNegated) {
    PlayerData::getInstance().changeSceneTime = -10;
    JoyStick::StickPos = {3, 4};
    tick();
    EXPECT_EQ(engine::Vector2(hero->last_touchKey_x, hero->last_touchKey_y),
              (engine::Vector2{0, 0}));
    GlobalVar::isJoyStickAvailable = true;
    tick();
    EXPECT_EQ(engine::Vector2(hero->last_touchKey_x, hero->last_touchKey_y),
              (engine::Vector2{3, -4}));
    // The stick's position is a static value that outlives the test, so it is put back here.
    JoyStick::StickPos = {};
    GlobalVar::isJoyStickAvailable = false;
}

// The other tests call the world's handlers directly; this one goes through the listener on the
// mapClick object and so checks that the two are connected. The collider is needed for the object
// to be hit by a touch at all.
TEST_F(MapTouchTest, TheClickLayerRelaysPressesAndReleases) {
    engine::GameObject* layer = engine::GameObject::find("mapClick");
    ASSERT_NE(layer, nullptr);
    auto* box = layer->getComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    UIEventListener* listener = UIEventListener::Get(layer);
    engine::Input::setMousePosition({400, 300});
    listener->onDown({});
    listener->onUp({});
    EXPECT_TRUE(walkEnd());
}

// The shortcut needs everything at once: the editor, a desktop platform, no map editing and the
// middle button, number 2. It switches settings 2, 3 and 10 off and raises the player limit from 3
// to 5; the other cases each break one condition and must leave all of this alone.
TEST_F(MapTouchTest, InTheDesktopEditorAMiddleReleaseShowsMoreOfTheScene) {
    struct Case {
        const char* what;
        bool editor;
        engine::Platform platform;
        bool editMode;
        int button;
        bool applies;
    };
    const Case cases[] = {
        {"desktop editor", true, engine::Platform::Windows, false, 2, true},
        {"macOS editor", true, engine::Platform::MacOS, false, 2, true},
        {"left button", true, engine::Platform::Windows, false, 0, false},
        {"map editing", true, engine::Platform::Windows, true, 2, false},
        {"player", false, engine::Platform::Windows, false, 2, false},
        {"phone editor", true, engine::Platform::Android, false, 2, false},
    };
    PlayerData& player = PlayerData::getInstance();
    for (const Case& c : cases) {
        // Every case starts from the same values, as an earlier one may have switched them.
        for (std::int32_t setting : {2, 3, 10}) player.setSettingState(setting, true);
        player.setLimitPlayer(3);
        engine::Application::setEditor(c.editor);
        engine::Application::setPlatform(c.platform);
        GlobalVar::MapEditMode = c.editMode;
        // Press, release and tap fall into one frame, because the button's release has to be
        // visible while the tap is handled. Ending the frame afterwards keeps it from showing in
        // the next case.
        engine::Input::pressMouseButton(c.button);
        engine::Input::releaseMouseButton(c.button);
        tap();
        engine::Input::endFrame();
        for (std::int32_t setting : {2, 3, 10})
            EXPECT_EQ(player.getSettingState(setting), !c.applies) << c.what << " " << setting;
        EXPECT_EQ(player.limitPlayer(), c.applies ? 5 : 3) << c.what;
    }
    GlobalVar::MapEditMode = false;
}
