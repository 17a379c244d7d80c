/*
 * Checks portals, scene effects, a rider boat and mount changes from the call that triggers them
 * to the effect seen outside. For a portal the path runs from the hero's setPosPoint through the
 * portal's distance check to a Lua function, which notes the transfer in a trace the test reads
 * back with playLua. WorldObjectsTest therefore has to bring Lua fully up before a hero moves. The
 * scene effect tests need no scripts, only a packed prefab, and look at the loaded body. The boat
 * test follows its riders from the boat's load to its disposal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EntityFixture.h"
#include "core/AppFacade.h"
#include "core/LuaManager.h"
#include "core/LuaState.h"
#include "entities/records/QOR_CharData.h"
#include "entities/world_objects/QOR_ExitEffect.h"
#include "entities/world_objects/QOR_SwimBoatThing.h"
#include "entities/world_objects/SceneEffect.h"
#include "support/TestPackWriter.h"
#include "world/QOR_ExitData.h"

namespace entities {
namespace {

// The scripts' "ActorFunc.GotoScene" notes each transfer as "scene x y" and "ChangeMount" each
// ride state asked for; their event function
// counts the level gate's refusals.
constexpr const char* kScripts = R"lua(
trace = {}
ActorFunc = {
    GotoScene = function(scene, x, y)
        trace[#trace + 1] = string.format("%d %g %g", scene, x, y)
    end,
    ChangeMount = function(ride) trace[#trace + 1] = "ride " .. ride end,
}
function traceText() return table.concat(trace, "|") end
refused = 0
function CS2LuaEvent(name)
    if name == "ON_BOSSWAR_AW_LEVELCANNOTGOSCENE" then refused = refused + 1 end
end
function refusedCount() return refused end
)lua";

// Runs the entities against the real LuaManager, fed with kScripts from a pack built in memory.
// The trace and the refusal count live in Lua, so a check asks the scripts what they were told
// instead of replacing the C++ calls.
class WorldObjectsTest : public EntityTest {
  protected:
    void SetUp() override {
        EntityTest::SetUp();
        AppFacade::reset();
        LuaManager::reset();
        LuaState::reset();
        engine::GameObject::create("Main");
        // The request for the script pack is answered with nothing, because the test hands the
        // pack over itself through packArrived.
        LuaManager::setPackRequest([](const std::string&, bool) {});
        LuaManager& lua = LuaManager::instance();
        lua.loadLuaScript();
        const engine::Bytes pack = TestPackWriter().add("core.lua", kScripts).pack();
        lua.packArrived(&pack);
        // Start-up advances one step per onDoingLua call until state 7. The limit of 50 makes a
        // start-up that stalls fail the assertion below instead of looping for ever.
        for (int i = 0; i < 50 && lua.luaLoadedState != 7; ++i) lua.onDoingLua();
        ASSERT_EQ(lua.luaLoadedState, 7);
    }
    // Lua and the facade are reset again so that no script state or registration of one test
    // reaches the next; the base fixture goes last.
    void TearDown() override {
        LuaManager::reset();
        LuaState::reset();
        AppFacade::reset();
        EntityTest::TearDown();
    }
    // "(no trace)" sets a failed script call apart from an empty trace. Without it, a test that
    // expects no transfer would also pass when Lua did not answer at all.
    static std::string transfers() {
        auto results = LuaManager::instance().playLua("", "traceText");
        return results && !results->empty() ? results->front().asText() : "(no trace)";
    }
    // The refusals the scripts heard.
    static std::int64_t refusals() {
        // -1 marks a call that gave no result, which no real count can equal.
        auto results = LuaManager::instance().playLua("", "refusedCount");
        return results && !results->empty() ? results->front().asInt() : -1;
    }
    // The scripts get the target in hundredths: 3.5 and 4.25 arrive as 350 and 425. The record's
    // own place is left at its default, and the tests measure the hero's distance from the origin.
    static std::shared_ptr<QOR_ExitData> exit(std::int32_t scene) {
        auto record = std::make_shared<QOR_ExitData>();
        record->roleId = 5000000;
        record->kind = AnKind::EXIT;
        record->category("sceneeffect");
        record->srcCid("chuansong");
        record->sceneId = scene;
        record->targetX = 3.5f;
        record->targetY = 4.25f;
        record->showShadow = false;
        return record;
    }
    // The hero is alive and at level 10, below the boss level of 50 used by the level gate test.
    std::shared_ptr<RolePlayer> heroAt(float x, float y) {
        auto hero = makeHero(77);
        hero->usData()->hp(100);
        hero->usData()->lvl(10);
        hero->setPosPoint(x, y);
        return hero;
    }
};

TEST_F(WorldObjectsTest, APortalSendsTheHeroOnlyAfterItArrivesFromOutside) {
    auto hero = heroAt(1, 0);
    ThingUtil::instance().addExitEffect(exit(20));
    // This is the portal's first look at the hero, who is 1 away and so already inside its reach
    // of 1.5. The portal does not fire until he has been outside once.
    hero->setPosPoint(1, 0);
    EXPECT_EQ(transfers(), "") << "standing on it at the first check";
    hero->setPosPoint(1.2f, 0);
    EXPECT_EQ(transfers(), "");
    // 1.6 is beyond the reach of 1.5, so this step readies the portal for the next arrival.
    hero->setPosPoint(1.6f, 0);
    // State 2 is the attack. The step to 1.5 while attacking is neither a transfer nor an arrival
    // used up: once he stands again in state 1, the same place sends him off.
    hero->forceUpdate(2, false, -1, 0, false);
    hero->setPosPoint(1.5f, 0);
    EXPECT_EQ(transfers(), "") << "attacking does not count as standing there";
    hero->forceUpdate(1, false, -1, 0, false);
    GlobalVar::hooking = true;
    // Moves the clock off zero, so that the changeSceneTime check at the end compares against a
    // real time and not a default.
    engine::Time::advanceManualClock(3);
    engine::Time::beginFrame();
    hero->setPosPoint(1.5f, 0);  // exactly on the edge
    EXPECT_EQ(transfers(), "20 350 425");
    // The stop command ran with its body 1: the battle stopped and moves are locked.
    EXPECT_FALSE(GlobalVar::hooking);
    EXPECT_TRUE(PlayerData::getInstance().isHookBeforTrans);
    EXPECT_GT(hero->stopMoveTime, 0);
    EXPECT_FLOAT_EQ(PlayerData::getInstance().changeSceneTime,
                    static_cast<float>(engine::Time::time()));
}

TEST_F(WorldObjectsTest, ARefusedLevelGateIsToldOncePerStay) {
    QOR_ConfigManager::getInstance().putTable("scenes_cfg", {{"21", {{"type", 1}}}});
    // Scene 21 is tied to a boss of level 50 through room_id, which is how the portal to it gets
    // its level gate.
    QOR_ConfigManager::getInstance().putTable("world_boss_act_cfg",
                                              {{"1", {{"room_id", 21}, {"boss_lv", 50}}}});
    auto hero = heroAt(5, 0);
    ThingUtil::instance().addExitEffect(exit(21));
    hero->setPosPoint(5, 0);
    // All three places lie within 1.5. The first is the arrival and is refused; the other two
    // belong to the same stay and stay silent, so the count is 1.
    for (float x : {1.0f, 0.5f, 0.2f}) hero->setPosPoint(x, 0);
    EXPECT_EQ(refusals(), 1);
    hero->setPosPoint(5, 0);
    hero->setPosPoint(1, 0);
    EXPECT_EQ(refusals(), 2);
    EXPECT_EQ(transfers(), "");
    // Level 50 equals boss_lv and is let through, so the gate refuses only lower levels. The hero
    // still has to step out to 5 and come back, as a stay that was refused is not checked again.
    hero->usData()->lvl(50);
    hero->setPosPoint(5, 0);
    hero->setPosPoint(1, 0);
    EXPECT_EQ(transfers(), "21 350 425");
}

TEST_F(WorldObjectsTest, APortalGoneNoLongerListens) {
    auto hero = heroAt(5, 0);
    ThingUtil::Entity portal = ThingUtil::instance().addExitEffect(exit(20));
    EXPECT_FALSE(portal->canBeSelected());
    // Standing outside readies the portal, so the next step in would send the hero if the portal
    // still listened.
    hero->setPosPoint(5, 0);
    ThingUtil::instance().removeThing(portal->data()->roleId);
    // Drops the test's own share of the portal, so the test does not keep alive an object that
    // ThingUtil has let go.
    portal.reset();
    hero->setPosPoint(1, 0);
    hero->setPosPoint(5, 0);
    hero->setPosPoint(1, 0);
    EXPECT_EQ(transfers(), "");
}

TEST_F(WorldObjectsTest, AMountChangeTellsTheScriptsTheRideStateOnce) {
    auto hero = heroAt(5, 0);
    hero->SetMountId2Server(10001);
    // With the current mount already 10001, asking for 10001 again sends nothing: four calls leave
    // three notes. The ids 5 and 1 differ from it and are each told.
    hero->curMountId = 10001;
    hero->SetMountId2Server(10001);
    hero->SetMountId2Server(5);
    hero->SetMountId2Server(1);
    EXPECT_EQ(transfers(), "ride 2|ride 1|ride 3") << "sword, horse, swimming";
    EXPECT_EQ(hero->usData()->mountsData, 1);
}

// A scene effect's body: its own asset, turned by its record, 35 below the ground.
class SceneEffectTest : public EntityTest {
  protected:
    void SetUp() override {
        EntityTest::SetUp();
        inPackage("sceneeffect/fx1",
                  loader::packed("sceneeffect/fx1", {{"fx1",
                                                      engine::AssetKind::Prefab,
                                                      results::textBytes(R"({"name": "fx1"})"),
                                                      {}}}));
    }
    // The bundle path is the category and srcCid joined, sceneeffect/fx1. The map place px, py
    // becomes x and z of the body, since y is the height.
    static std::shared_ptr<ScData> effect(bool isModel, engine::Vector3 rotation) {
        auto record = std::make_shared<ScData>();
        record->roleId = 101;
        record->kind = AnKind::EFFECT;
        record->category("sceneeffect");
        record->srcCid("fx1");
        record->px = 2;
        record->py = 3;
        record->isModel = isModel;
        record->rotation = rotation;
        return record;
    }
};

TEST_F(SceneEffectTest, TheBodyIsTurnedByTheRecordAndPlacedBelowTheMap) {
    struct Case {
        const char* name;
        bool isModel;
        engine::Vector3 rotation;
        engine::Vector3 turn;
    };
    // A model gets a fixed turn whatever its record says, and a plain effect with zero rotation
    // gets a half turn about z. Only a plain effect with a rotation of its own keeps it unchanged.
    const Case cases[] = {
        {"a model", true, {10, 20, 30}, {-25, 0, 180}},
        {"no rotation", false, {0, 0, 0}, {0, 0, 180}},
        {"its own rotation", false, {10, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThingUtil::Entity thing = ThingUtil::instance().addEffect(effect(c.isModel, c.rotation));
        EXPECT_NE(dynamic_cast<SceneEffect*>(thing.get()), nullptr);
        EXPECT_FALSE(thing->canBeSelected());
        pumpAll();
        engine::GameObject* body = thing->avatar();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->name(), "101");
        const engine::Vector3 at = body->transform()->position();
        EXPECT_NEAR(at.y, -35, 1e-4);
        EXPECT_NEAR(at.x, 2, 1e-4);
        EXPECT_NEAR(at.z, 3, 1e-4);
        const engine::Quaternion expected = engine::Quaternion::euler(c.turn);
        // A quaternion and its negative describe the same turn, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_NEAR(std::abs(engine::Quaternion::dot(body->transform()->rotation(), expected)), 1,
                    1e-4);
        // Every case uses role id 101, so the thing has to go before the next one is added.
        ThingUtil::instance().removeThing(101);
    }
}

TEST_F(SceneEffectTest, ItRunsNoFrameScript) {
    ThingUtil::Entity thing = ThingUtil::instance().addEffect(effect(false, {}));
    pumpAll();
    const std::int32_t loaded = thing->loadState;
    thing->data()->px = 100;  // out of view: a frame script would drop the body
    tick(5);
    EXPECT_EQ(thing->loadState, loaded);
    EXPECT_NE(thing->avatar(), nullptr);
}

TEST_F(EntityTest, ABoatSeatsItsRidersOnLoadAndReleasesThoseLeftOnDispose) {
    auto first = ThingUtil::instance().addUser(player(1, 1, 1));
    auto second = ThingUtil::instance().addUser(player(2, 1, 1));
    loadBodies();
    auto record = std::make_shared<QOR_CharData>();
    record->roleId = -5;
    record->kind = AnKind::NONE;
    record->category("monster");
    record->srcCid("m1");
    record->modelSrc("m1");
    record->px = 1;
    record->py = 1;
    // The last two arguments are the role ids of the riders. They are seated once the boat's body
    // has loaded, which is why IsInBoat is checked after loadBodies.
    auto boat = std::dynamic_pointer_cast<QOR_SwimBoatThing>(
        ThingUtil::instance().addSwimBoatTing(record, 1, 2));
    ASSERT_NE(boat, nullptr);
    loadBodies();
    ASSERT_NE(boat->avatar(), nullptr);
    EXPECT_TRUE(first->IsInBoat());
    EXPECT_TRUE(second->IsInBoat());

    // Rider 2 leaves the world before the boat does, so dispose meets an id with no player behind
    // it and still has to release rider 1.
    ThingUtil::instance().removeThing(2);
    boat->dispose();
    EXPECT_FALSE(first->IsInBoat());
}

}  // namespace
}  // namespace entities
