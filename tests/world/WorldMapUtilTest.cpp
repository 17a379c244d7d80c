/*
 * Builds small worlds from JSON tables and a drawn grid, sends the hero travelling through them
 * and checks where it walks and what it will do on arrival. Most tests call travelWorld(), make
 * one travel call, then read the end of the hero's walk through walkEnd() and its pending actions
 * through chain(). The travel target and the automatic battle are read from HookControl. This
 * state sits in singletons, so loops that rebuild the world for each case call resetAll() first,
 * and checks without a reset between them depend on the calls before them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PointMatchers.h"
#include "TravelFixture.h"
#include "combat/HookControl.h"
#include "combat/autobattle/QOR_HookMonsterAction.h"
#include "core/GlobalVar.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_ConfigParser.h"
#include "engine/lua/LuaState.h"
#include "entities/PlayerData.h"
#include "entities/core/ThingUtil.h"
#include "entities/hero/QOR_ArriveCallBackAction.h"
#include "entities/hero/QOR_MoveArriveAction.h"
#include "entities/hero/QOR_MoveToNpcAction.h"
#include "entities/hero/QOR_TalkArriveAction.h"
#include "entities/hero/QOR_WaitArriveAction.h"
#include "entities/records/MonsterData.h"
#include "support/LogCapture.h"
#include "world/QOR_MapPath.h"
#include "world/WorldMapUtil.h"

namespace {

using engine::Vector2;
using Path = std::optional<std::vector<std::int32_t>>;

// Target kinds as moveTo takes them. For a target in another scene the kind picks the last steps:
// kNpc walks to the target and talks, kCollect only walks there, kMonster hunts, and kPlayer moves
// to the point when the target id is 0 or -1.
constexpr std::int32_t kPlayer = 0;
constexpr std::int32_t kNpc = 1;
constexpr std::int32_t kMonster = 2;
constexpr std::int32_t kCollect = 5;

// "scenes_cfg" with the scenes in the given order.
std::pair<std::string, std::string> scenes(const std::vector<int>& ids) {
    std::string json = "{";
    // The size is above 1 once an entry follows the brace, so the first id gets no comma: {10, 20}
    // gives {"10": {}, "20": {}}. The given order is kept because it decides between equally short
    // paths.
    for (int id : ids) json += (json.size() > 1 ? ", \"" : "\"") + std::to_string(id) + "\": {}";
    return {"scenes_cfg", json + "}"};
}

// "npc_spawn_cfg" with exits (scene, target), each standing at (target / 10, target / 10).
std::pair<std::string, std::string> exits(const std::vector<std::pair<int, int>>& links) {
    std::string json = "[";
    for (auto [scene, target] : links) {
        if (json.size() > 1) json += ", ";
        // Integer division: the exit toward scene 20 stands at (2, 2) and the one toward 30 at (3,
        // 3), so a walk's end tells which exit was chosen.
        const std::string at = std::to_string(target / 10);
        // The exit's protoid is the scene it leads to, and sceneid is the scene it stands in.
        json += R"({"protoid": )" + std::to_string(target) + R"(, "sceneid": )" +
                std::to_string(scene) + R"(, "px": )" + at + R"(, "py": )" + at + "}";
    }
    return {"npc_spawn_cfg", json + "]"};
}

class WorldMapUtilTest : public TravelFixture {
  protected:
    // One walkable area of 10 x 10 units.
    static void openGround() {
        // Ten rows of ten cells at 100 pixels each make 1000 pixels a side, which the single mesh
        // square of 1000 pixels covers exactly.
        loadMap(std::vector<std::string>(10, std::string(10, '1')), 100, {{0, 0}}, 1000);
    }
    // Scenes 10, 20, 30 joined 10 -> 20 -> 30; the hero in 10 on open ground.
    static RolePlayer& travelWorld() {
        // The links run one way only, so nothing leads back from 30 or 20.
        loadTables({scenes({10, 20, 30}), exits({{10, 20}, {20, 30}})});
        openGround();
        return makeHero(10, 1, 1);
    }
    static void npc(std::int64_t id, Vector2 at) {
        auto record = std::make_shared<MonsterData>();
        record->roleId = id;
        record->kind = kNpc;
        record->px = at.x;
        record->py = at.y;
        ThingUtil::instance().addAnimal(record);
    }

    // Where the hero's walk ends; none while it stands.
    static std::optional<Vector2> walkEnd(const RolePlayer& hero) {
        // back() on an empty path is undefined behaviour, so a standing hero is reported as
        // nullopt.
        if (hero.walkPath.empty()) return std::nullopt;
        return hero.walkPath.back();
    }
    static void standStill(RolePlayer& hero) {
        // The walk and the action chain are separate state; both are dropped so that neither shows
        // up in the checks of the next call.
        hero.stopMove(true, false);
        hero.clearAction();
    }

    // The hero's pending action chain, one word per step.
    static std::vector<std::string> chain(const RolePlayer& hero) {
        std::vector<std::string> steps;
        // Follows the next pointers without taking ownership; the hero keeps the chain.
        for (const QOR_ArriveActionVo* action = hero._actionVo.get(); action;
             action = action->next.get()) {
            if (dynamic_cast<const QOR_WaitArriveAction*>(action)) {
                steps.push_back("wait");
            } else if (const auto* move = dynamic_cast<const QOR_MoveArriveAction*>(action)) {
                steps.push_back("move " + Vector2{move->posX, move->posY}.toString());
            } else if (const auto* walk = dynamic_cast<const QOR_MoveToNpcAction*>(action)) {
                steps.push_back("npc " + std::to_string(walk->targetId));
            } else if (const auto* talk = dynamic_cast<const QOR_TalkArriveAction*>(action)) {
                steps.push_back("talk " + std::to_string(talk->targetId));
            } else if (const auto* hunt = dynamic_cast<const QOR_HookMonsterAction*>(action)) {
                steps.push_back("hunt " + std::to_string(hunt->targetId) + "/" +
                                std::to_string(hunt->dailytask));
            } else if (dynamic_cast<const QOR_ArriveCallBackAction*>(action)) {
                steps.push_back("callback");
            } else {
                // An unlisted action type still yields a word, so an unexpected step makes the
                // comparison fail instead of vanishing from it.
                steps.push_back("?");
            }
        }
        return steps;
    }

    static ArriveAction moveMarker() {
        // No target or exit in these tests stands at (7, 7), so "move (7.0, 7.0)" in a chain can
        // only be the action handed in by the caller.
        return std::make_shared<QOR_MoveArriveAction>(7, 7, nullptr);
    }
};

// A path leaves out the start scene and includes the end, so 10 -> 20 -> 30 reads {20, 30}. Among
// equally short paths the scene listed earlier in scenes_cfg wins: with the order 10, 30, 20, 40
// both ways to 40 take two exits, and the one through 30 is returned. A start equal to the end
// gives no path, not an empty one.
TEST_F(WorldMapUtilTest, FewestExitsFirstFoundInSceneOrder) {
    struct Case {
        const char* name;
        std::vector<int> order;
        std::vector<std::pair<int, int>> links;
        int start, end;
        Path path;
    } cases[] = {
        {"direct exit", {10, 20, 30}, {{10, 20}, {20, 30}, {10, 30}}, 10, 30, Path{{30}}},
        {"one exit", {10, 20, 30}, {{10, 20}, {20, 30}, {10, 30}}, 10, 20, Path{{20}}},
        {"no way back", {10, 20, 30}, {{10, 20}, {20, 30}, {10, 30}}, 30, 10, std::nullopt},
        {"chain", {10, 20, 30, 40}, {{10, 20}, {20, 30}, {30, 40}}, 10, 40, Path{{20, 30, 40}}},
        {"earlier scene wins",
         {10, 20, 30, 40},
         {{10, 20}, {10, 30}, {20, 40}, {30, 40}},
         10,
         40,
         Path{{20, 40}}},
        {"table order, not number order",
         {10, 30, 20, 40},
         {{10, 20}, {10, 30}, {20, 40}, {30, 40}},
         10,
         40,
         Path{{30, 40}}},
        {"start itself", {10, 20}, {{10, 20}}, 10, 10, std::nullopt},
        {"unknown start", {10, 20}, {{10, 20}}, 99, 20, std::nullopt},
        {"unknown end", {10, 20}, {{10, 20}, {10, 50}}, 10, 50, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        loadTables({scenes(c.order), exits(c.links)});
        EXPECT_EQ(WorldMapUtil::findMapPath(c.start, c.end), c.path);
    }
    // The planner still holds the tables of the last case, "unknown end", so these lines change
    // with whichever case stands last. Scene 50 is the target of an exit there but has no entry in
    // scenes_cfg, hence the index -1.
    EXPECT_EQ(QOR_MapPath::sceneidarray(), (std::vector<std::int32_t>{10, 20}));
    EXPECT_EQ(QOR_MapPath::getIndex(20), 1);
    EXPECT_EQ(QOR_MapPath::getIndex(50), -1);
}

// The walk to the first exit begins at once, so the chain holds only what comes after it: a wait,
// a move to each further exit, then the steps for the target. For a point in scene 30 the hero
// walks to (2, 2), waits, moves to the exit at (3, 3) and ends at (5, 6).
TEST_F(WorldMapUtilTest, TravelToAnotherSceneChainsTheExits) {
    struct Case {
        const char* name;
        int scene;
        std::int64_t target;
        int kind;
        bool withAct;
        std::vector<std::string> steps;
    } cases[] = {
        {"point two scenes away",
         30,
         0,
         kPlayer,
         false,
         {"wait", "move (3.0, 3.0)", "move (5.0, 6.0)"}},
        {"point one scene away", 20, 0, kPlayer, false, {"wait", "move (5.0, 6.0)"}},
        {"point with its action",
         20,
         -1,
         kPlayer,
         true,
         {"wait", "move (5.0, 6.0)", "move (7.0, 7.0)"}},
        {"NPC talks", 30, 55, kNpc, false, {"wait", "move (3.0, 3.0)", "npc 55", "talk 55"}},
        {"NPC with an action", 20, 55, kNpc, true, {"wait", "npc 55", "move (7.0, 7.0)"}},
        {"collect point", 20, 55, kCollect, false, {"wait", "npc 55"}},
        {"monster", 20, 66, kMonster, true, {"wait", "hunt 66/3"}},
        {"other kind", 20, 55, kPlayer, true, {"wait"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        RolePlayer& hero = travelWorld();
        // The 4 comes back as spType and the last argument, 3, as the hunt's daily task, which
        // gives "hunt 66/3". The marker action replaces the talk for an NPC, while the monster and
        // "other kind" cases drop it.
        WorldMapUtil::moveTo(c.scene, 5, 6, c.target, c.kind, 4, c.withAct ? moveMarker() : nullptr,
                             3);
        // Asserted rather than expected, because the next line dereferences the optional.
        ASSERT_TRUE(walkEnd(hero));
        EXPECT_THAT(*walkEnd(hero), IsPoint(Vector2{2, 2}));  // the exit toward 20
        EXPECT_EQ(chain(hero), c.steps);
        const QOR_WalkTargetData& target = HookControl::Instance().walkTargetData();
        // The recorded target is the final scene, not the next one on the way: 30 even while the
        // hero is heading for the exit to 20.
        EXPECT_EQ(target.map_id, c.scene);
        EXPECT_EQ(target.targetId, c.target);
        EXPECT_EQ(target.spType, 4);
    }
}

// Within one scene there is no exit to wait for, so the chain starts directly with the arrival
// action. The calls build on each other without a reset, and their order matters for walkerNpcId.
TEST_F(WorldMapUtilTest, TravelInTheHerosScene) {
    RolePlayer& hero = travelWorld();
    HookControl& hook = HookControl::Instance();

    // Target id 0 means the point itself, even with the NPC kind, so the hero walks to (5, 6).
    WorldMapUtil::moveTo(10, 5, 6, 0, kNpc, 0, moveMarker(), 0);
    ASSERT_TRUE(walkEnd(hero));
    EXPECT_THAT(*walkEnd(hero), IsPoint(Vector2{5, 6}));
    EXPECT_EQ(chain(hero), (std::vector<std::string>{"move (7.0, 7.0)"}));

    // To the entities where they stand, not to the point given.
    npc(55, {4, 4});
    npc(57, {3, 7});
    // With no action passed, an NPC gets a talk step, to be carried out within range 1.
    WorldMapUtil::moveTo(10, 5, 6, 55, kNpc, 0, nullptr, 0);
    EXPECT_THAT(*walkEnd(hero), IsPoint(Vector2{4, 4}));
    EXPECT_EQ(chain(hero), (std::vector<std::string>{"talk 55"}));
    EXPECT_FLOAT_EQ(hero._actionVo->range, 1);
    EXPECT_EQ(hook.walkerNpcId, 55);

    WorldMapUtil::moveTo(10, 5, 6, 57, kCollect, 0, moveMarker(), 0);
    EXPECT_THAT(*walkEnd(hero), IsPoint(Vector2{3, 7}));
    EXPECT_EQ(chain(hero), (std::vector<std::string>{"move (7.0, 7.0)"}));
    // A collect point leaves walkerNpcId alone; 55 is still the value set by the NPC call above.
    EXPECT_EQ(hook.walkerNpcId, 55);

    // A monster is the automatic battle's to walk to and hunt.
    standStill(hero);
    // The hero was stopped beforehand because the walk to (3, 7) would otherwise still be there to
    // be found. This call starts no walk: the target id goes to the battle as text and the last
    // argument becomes its task type.
    WorldMapUtil::moveTo(10, 5, 6, 66, kMonster, 0, moveMarker(), 3);
    EXPECT_FALSE(walkEnd(hero));
    EXPECT_EQ(hook.getMonsterTarget(), "66");
    EXPECT_TRUE(GlobalVar::hooking);
    EXPECT_EQ(hook.taskType(), 3);
    EXPECT_EQ(hook.walkTargetData().map_id, 0);
}

// Tells two kinds of refusal apart by map_id. A move lock or a missing local hero ends the call
// before a target is recorded, leaving 0, while an unreachable scene is found out only after the
// target is stored.
TEST_F(WorldMapUtilTest, TravelThatCannotStartMovesNothing) {
    RolePlayer& hero = travelWorld();
    HookControl& hook = HookControl::Instance();

    GlobalVar::lockMove(true);
    WorldMapUtil::moveTo(20, 5, 6, 0, kPlayer, 0, nullptr, 0);
    EXPECT_EQ(hook.walkTargetData().map_id, 0);
    // The lock is global, so it is lifted before the next check; otherwise that one would pass
    // because of the lock and not because of the role id.
    GlobalVar::lockMove(false);

    GlobalVar::roleId = 78;  // the registered hero is not the local player
    WorldMapUtil::moveTo(20, 5, 6, 0, kPlayer, 0, nullptr, 0);
    EXPECT_EQ(hook.walkTargetData().map_id, 0);
    // Makes the registered hero the local player again, which the unreachable case below needs to
    // get past the role check.
    GlobalVar::roleId = hero.data()->roleId;

    // Unreachable: the automatic battle has the target, the hero stays.
    loadTables({exits({{20, 10}})});
    // Resetting the parser makes it take up the new exit table. Its one link runs from 20 to 10,
    // so a hero placed in scene 30 has no exit to use.
    QOR_ConfigParser::reset();
    hero.data()->scene_id = 30;
    WorldMapUtil::moveTo(10, 5, 6, 0, kPlayer, 0, nullptr, 0);
    EXPECT_EQ(hook.walkTargetData().map_id, 10);
    EXPECT_FALSE(walkEnd(hero));
}

TEST_F(WorldMapUtilTest, MissingFirstExitIsLoggedAndTheHeroStays) {
    RolePlayer& hero = travelWorld();
    // Besides checking the route, this call makes the planner build its chains from the full exit
    // table, so it has to come before that table is emptied.
    ASSERT_EQ(WorldMapUtil::findMapPath(10, 20), Path{{20}});
    // The planner keeps its chains; the exit table it was built from is gone.
    QOR_ConfigParser::reset();
    QOR_ConfigManager::getInstance().putTable("npc_spawn_cfg", engine::Json::array());
    // Created after the set-up, so only errors logged from here on are captured; ElementsAre then
    // demands exactly one.
    LogCapture log;
    WorldMapUtil::moveTo(20, 5, 6, 0, kPlayer, 0, nullptr, 0);
    EXPECT_FALSE(walkEnd(hero));
    EXPECT_THAT(log.errors, ::testing::ElementsAre("找不到跳转点: protoid:10 sceneid:20"));
}

// Ids are read as hexadecimal or decimal by the flag: "1f" is 1 * 16 + 15 = 31 in hex and refused
// in decimal. Empty or absent text means 0, no target. A "0x" prefix, other letters and a number
// beyond 64 bits are refused with invalid_argument.
TEST_F(WorldMapUtilTest, ScriptTravelReadsTheTargetText) {
    struct Case {
        std::optional<std::string> text;
        bool hex;
        std::optional<std::int64_t> target;  // none: refused
    } cases[] = {
        {"1f", true, 31},
        {"1F", true, 31},
        {"31", false, 31},
        {"00000000000000FF", true, 255},
        {"", true, 0},
        {std::nullopt, false, 0},
        {"1f", false, std::nullopt},
        {"zz", true, std::nullopt},
        {"0x1f", true, std::nullopt},
        {"99999999999999999999", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("none") + (c.hex ? " hex" : " decimal"));
        resetAll();
        RolePlayer& hero = travelWorld();
        // NPCs 31 and 255 match the ids that the accepted texts yield, so those walks end at an
        // entity; id 0 finds none and ends at the point (5, 6).
        npc(31, {3, 3});
        npc(255, {4, 4});
        HookControl& hook = HookControl::Instance();
        // Turns the automatic battle on so that its state shows what happened: an accepted call
        // switches it off, and a refused one leaves it running.
        hook.Start(1);
        if (!c.target) {
            // The text is checked before anything is changed, so after the exception there is no
            // walk, no recorded target and no stop of the battle.
            EXPECT_THROW(WorldMapUtil::moveToForLua(10, 5, 6, c.text, kNpc, {}, c.hex),
                         std::invalid_argument);
            EXPECT_FALSE(walkEnd(hero));
            EXPECT_EQ(hook.walkTargetData().map_id, 0);
            EXPECT_TRUE(GlobalVar::hooking);
            continue;
        }
        WorldMapUtil::moveToForLua(10, 5, 6, c.text, kNpc, {}, c.hex);
        ASSERT_TRUE(walkEnd(hero));
        EXPECT_EQ(hook.walkTargetData().targetId, *c.target);
        const ThingUtil::Entity target = ThingUtil::instance().getThingById(*c.target);
        EXPECT_THAT(*walkEnd(hero), IsPoint(target ? target->currentPoint() : Vector2{5, 6}));
        EXPECT_FALSE(GlobalVar::hooking);
    }
}

TEST_F(WorldMapUtilTest, ScriptTravelCallsBackOnArrival) {
    RolePlayer& hero = travelWorld();
    engine::LuaState lua;
    lua.doString("function arrived() end");
    auto arrived = lua.function("arrived");
    ASSERT_TRUE(arrived);
    // The function handle is moved into the call, so arrived must not be used afterwards. The
    // empty text makes the target 0, which selects the walk to the point.
    WorldMapUtil::moveToForLua(20, 5, 6, "", kPlayer, std::move(*arrived), false);
    EXPECT_EQ(chain(hero), (std::vector<std::string>{"wait", "move (5.0, 6.0)", "callback"}));
    // The third step of wait, move, callback; the script function runs last, after the hero has
    // reached the point.
    const auto* callback =
        dynamic_cast<const QOR_ArriveCallBackAction*>(hero._actionVo->next->next.get());
    ASSERT_NE(callback, nullptr);
    EXPECT_FALSE(callback->callBack.empty());
}

// Flying needs another scene or a distance of at least transfer_min_dis, and a hero scene that
// does not set neverFlyShoe. When the target is too near, the tip flag makes the hero walk there
// instead.
TEST_F(WorldMapUtilTest, FlyingIsForFarOrOtherScenes) {
    loadTables({{"scenes_cfg", R"({"10": {}, "20": {"neverFlyShoe": 1}})"},
                {"common_cfg", R"({"transfer_min_dis": {"value": 5}})"}});
    openGround();
    RolePlayer& hero = makeHero(10, 1, 1);
    // Distances count from the hero at (1, 1): x 6 is exactly 5 away and flies, x 4 is 3 away and
    // does not. From scene 20 both another scene and a point 89 away are refused, without a walk.
    struct Case {
        int heroScene, scene, x;
        bool tip, fly;
        std::optional<Vector2> walk;
    } cases[] = {
        {10, 30, 1, true, true, std::nullopt},
        {10, 10, 6, true, true, std::nullopt},  // exactly 5 away
        {10, 10, 4, false, false, std::nullopt},
        {10, 10, 4, true, false, Vector2{4, 1}},
        {20, 30, 90, false, false, std::nullopt},
        {20, 20, 90, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heroScene) + " to " + std::to_string(c.scene) + " x " +
                     std::to_string(c.x));
        hero.data()->scene_id = c.heroScene;
        // Clears the walk started by an earlier case, so the walk compared below belongs to this
        // one.
        standStill(hero);
        EXPECT_EQ(WorldMapUtil::checkFlyDis(c.scene, c.x, 1, c.tip, 0), c.fly);
        ASSERT_EQ(walkEnd(hero).has_value(), c.walk.has_value());
        if (c.walk) {
            EXPECT_THAT(*walkEnd(hero), IsPoint(*c.walk));
        }
    }
    hero.data()->scene_id = 10;
    npc(55, {3, 2});
    // The point (2, 1) is only 1 away, so the hero walks, but to NPC 55 at (3, 2) because a target
    // id takes precedence over the point.
    EXPECT_FALSE(WorldMapUtil::checkFlyDis(10, 2, 1, true, 55));
    ASSERT_TRUE(walkEnd(hero));
    EXPECT_THAT(*walkEnd(hero), IsPoint(Vector2{3, 2}));
    EXPECT_EQ(HookControl::Instance().walkerNpcId, 55);
}

TEST_F(WorldMapUtilTest, ExitPointsAndTheScriptFields) {
    travelWorld();
    const std::optional<QOR_BaseVo> exit = WorldMapUtil::getExitPoint(10, 20);
    ASSERT_TRUE(exit);
    // sceneId names the scene the exit leads to, not the one it stands in.
    EXPECT_EQ(exit->sceneId, 20);
    EXPECT_FLOAT_EQ(exit->posX, 2);
    EXPECT_FLOAT_EQ(exit->posY, 2);
    EXPECT_FALSE(exit->isExit);
    EXPECT_FALSE(WorldMapUtil::getExitPoint(10, 30)) << "no direct exit";
    EXPECT_FALSE(WorldMapUtil::getExitPoint(40, 10)) << "no such scene";
    EXPECT_EQ(WorldMapUtil::config(), nullptr) << "no \"scene\" table";
    EXPECT_FALSE(WorldMapUtil::MAPINSTANCE);
    EXPECT_TRUE(WorldMapUtil::sceneList.empty());

    // Drops the earlier null result of config(), so the "scene" table loaded next is the one
    // looked up.
    WorldMapUtil::reset();
    loadTables({{"scene", R"({"10": {"name": "town"}})"}});
    ASSERT_NE(WorldMapUtil::config(), nullptr);
    EXPECT_EQ((*WorldMapUtil::config())["10"]["name"], "town");
}

TEST_F(WorldMapUtilTest, CancellingTheFlyDropsItsTargetButKeepsThePlace) {
    QOR_WalkTargetData& fly = PlayerData::getInstance().flyTargetData;
    // The arguments are scene, x, y, target id, kind, spType and task type, each given a nonzero
    // value so that a cleared field can be told from a kept one.
    fly.initData(20, 3.5f, 4.5f, 77, kNpc, 2, 9);
    WorldMapUtil::flyTo(20, 3, 4, 77, kNpc, false, true);
    WorldMapUtil::onSubClick({});
    EXPECT_EQ(fly.map_id, 20) << "flying and the confirm button leave it to the scripts";
    WorldMapUtil::onCancelClick({});
    // Cancelling zeroes the scene, the target id and spType; position, kind and task type keep
    // their old values, so they mean nothing while map_id is 0.
    EXPECT_EQ(fly.map_id, 0);
    EXPECT_EQ(fly.targetId, 0);
    EXPECT_EQ(fly.spType, 0);
    EXPECT_FLOAT_EQ(fly.posx, 3.5f);
    EXPECT_EQ(fly.kind, kNpc);
    EXPECT_EQ(fly.taskType, 9);
    // The fly target lives in a singleton and would outlast this test's body.
    PlayerData::reset();
}

}  // namespace
