/*
 * Asks the facade's read-only questions about players, routes, map points, entities and spawn
 * tables, and checks the answers along with the way an absent answer is given: an empty text, a
 * null record, the zero vector or an empty optional. Player lists depend on the hero's record and
 * on who is registered, so those must be set up before asking. Route tests share a one-row map cut
 * in two by a wall, where a jump point is the only way across. Lua checks are run in a state of
 * their own, and a global counter there tells how often they were called.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "FacadeFixture.h"
#include "engine/lua/LuaState.h"
#include "engine/scene/GameObject.h"

#include <luajit-2.1/lua.hpp>

namespace {

using engine::Vector2;

// The script's check removes every other player from the registry while the walk goes on.
int removeOthers(lua_State*) {
    // Removes both players at once, whichever of them the check was called for, so the second is
    // already gone when its turn comes.
    ThingUtil::instance().removeThing(5);
    ThingUtil::instance().removeThing(6);
    return 0;
}

std::int64_t asked(engine::LuaState& lua) {
    // Reads the Lua global by running a small chunk; at(0) throws if it returns nothing.
    return lua.doString("return asked").at(0).asInt();
}
using facade::FacadeTest;
using facade::Travel;
using Route = std::optional<std::vector<Vector2>>;

class FacadeQueryTest : public FacadeTest {
  protected:
    // The other players GetPlayerList lists, by id.
    std::set<std::int64_t> listed() {
        std::set<std::int64_t> ids;
        for (const auto& record : ui().GetPlayerList()) ids.insert(record->roleId);
        return ids;
    }

    // One row of 25 one-unit cells: area 1 on columns 0 to 9, a wall, area 2 on 11 to 24, with
    // mesh squares under both areas; jump point "5" leads from (9.5, 0.5) to (11.5, 0.5).
    void twoAreaScene(const std::string& exits = "[]") {
        Travel::loadTables({{"scenes_cfg", R"({"10": {}, "20": {}})"},
                            {"npc_spawn_cfg", exits},
                            {"jumppoint_cfg", R"({"10": {"jump": {"5": {"posX": 9.5, "posY": 0.5,
                                 "targetX": 11.5, "targetY": 0.5}}}})"}});
        std::vector<std::pair<int, int>> mesh;
        for (int column = 0; column < 25; ++column) {
            // Column 10 is the wall and gets no mesh square, so the areas are not joined except by
            // the jump point.
            if (column != 10) mesh.emplace_back(column, 0);
        }
        Travel::loadMap({"1111111111#22222222222222"}, 100, mesh);
        // The order matters: tables and map are loaded first, then the hero is placed in scene 10,
        // and only then is the divider updated from them.
        hero(77, 10);
        QOR_MapDivider::instance().updateMapDivider();
    }

    static void expectRoute(const Route& route, const std::vector<float>& xs) {
        // A failed assertion here leaves this helper only, and the calling test goes on with its
        // next check. It still keeps the loop from reading an empty route or running past its end.
        ASSERT_TRUE(route.has_value());
        ASSERT_EQ(route->size(), xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            EXPECT_NEAR((*route)[i].x, xs[i], 1e-4) << "point " << i;
            EXPECT_NEAR((*route)[i].y, 0.5f, 1e-4) << "point " << i;
        }
    }
};

TEST_F(FacadeQueryTest, PkModesDecideWhichPlayersAreListed) {
    // One setting of the other player and the answer expected for it. The mode is the hero's own
    // PK state, while pkState belongs to the other player. The columns a mode does not use often
    // point the other way: in "mode 3, same team" camp and guild both differ, and the player is
    // still not listed. A guild or team of 0 means none, which counts as different from the
    // hero's.
    struct Case {
        const char* name;
        std::int32_t heroMode;
        std::int32_t camp, pkState;
        std::uint64_t guild, team;
        std::uint32_t pkNum;
        std::int32_t server;
        bool listed;
    };
    // The hero: camp 1, guild 5, team 6, server 7.
    const Case cases[] = {
        {"mode 0, other camp", 0, 2, 0, 5, 6, 0, 7, true},
        {"mode 0, same camp", 0, 1, 1, 5, 6, 0, 7, false},
        {"mode 1, camp-less in PK", 1, 0, 3, 5, 6, 0, 7, true},
        {"mode 1, camp-less at peace", 1, 0, 0, 5, 6, 0, 7, false},
        {"mode 2, no guild", 2, 1, 0, 0, 6, 0, 7, true},
        {"mode 2, same guild", 2, 2, 0, 5, 6, 0, 7, false},
        {"mode 2, other guild", 2, 1, 0, 9, 6, 0, 7, true},
        {"mode 3, same team", 3, 2, 0, 9, 6, 0, 7, false},
        {"mode 3, no team", 3, 1, 0, 5, 0, 0, 7, true},
        {"mode 4, with kills", 4, 1, 0, 5, 6, 2, 7, true},
        {"mode 4, without kills", 4, 2, 3, 9, 0, 0, 8, false},
        {"mode 5, other server", 5, 1, 0, 5, 6, 0, 8, true},
        {"mode 5, same server", 5, 2, 3, 0, 0, 1, 7, false},
        {"mode 6", 6, 2, 3, 0, 0, 1, 8, false},
        {"mode -1", -1, 2, 3, 0, 0, 1, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the players of the previous case, so the hero has to be made and filled in again.
        ThingUtil::reset();
        const auto self = std::dynamic_pointer_cast<UsData>(hero()->data());
        self->pk_state = c.heroMode;
        self->camp_id(1);
        self->guildId = 5;
        self->teamId = 6;
        self->serverId = 7;
        auto other = player(5);
        other->camp_id(c.camp);
        other->pk_state = c.pkState;
        other->guildId = c.guild;
        other->teamId = c.team;
        other->pk_num = c.pkNum;
        other->serverId = c.server;
        addPlayer(other);
        EXPECT_EQ(listed().contains(5), c.listed);
        // The hero is not listed in any of these modes, even where it would match by itself.
        EXPECT_FALSE(listed().contains(77));
    }
}

TEST_F(FacadeQueryTest, PlayerListKeepsOnlyPlayerKinds) {
    const auto self = std::dynamic_pointer_cast<UsData>(hero()->data());
    // Mode 4 lists players with kills, so the first candidate below would be listed if its kind
    // were not NPC.
    self->pk_state = 4;
    auto npcLike = player(5);
    npcLike->kind = AnKind::NPC;
    npcLike->pk_num = 1;
    addPlayer(npcLike);
    auto monsterRecord = monster(6);
    // The reverse case: the record claims to be a player, but it is registered as an animal, and
    // the kind alone is not enough.
    monsterRecord->kind = AnKind::PLAYER;
    ThingUtil::instance().addAnimal(monsterRecord);
    EXPECT_TRUE(listed().empty());
}

TEST_F(FacadeQueryTest, SxTargetAsksForEveryOtherPlayerAndKeepsTheUnrejected) {
    hero();
    engine::LuaState lua;
    lua.doString("asked = 0; function never(id) asked = asked + 1; return true end");
    // With no other player the check is not called at all and the answer is an empty text.
    EXPECT_EQ(ui().GetSXTarget(*lua.function("never")), "");
    EXPECT_EQ(asked(lua), 0);

    for (std::int64_t id : {5, 6, 300}) addPlayer(player(id));
    // The check returns true to reject a player. It is given the 16-digit hexadecimal id, while
    // the answer is the role id in decimal, here "300".
    lua.doString("keep = '" + charId(300) +
                 "'; function check(id) asked = asked + 1; return id ~= keep end");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ui().GetSXTarget(*lua.function("check")), "300");
    // Five rounds of three players give 15 calls, so the search does not stop once it has found a
    // player to keep.
    EXPECT_EQ(asked(lua), 15);
}

TEST_F(FacadeQueryTest, SxTargetSurvivesACheckThatRemovesPlayersAndRefusesNonBooleans) {
    hero();
    for (std::int64_t id : {5, 6}) addPlayer(player(id));
    engine::LuaState lua;
    lua_pushcfunction(lua.native(), removeOthers);
    // Takes the function from the Lua stack and gives it the name the script calls.
    lua_setglobal(lua.native(), "removeOthers");
    lua.doString(
        "asked = 0; function check(id) asked = asked + 1; removeOthers(); return false end");
    const std::string chosen = ui().GetSXTarget(*lua.function("check"));
    // Two calls although the first one removed both players, and one of them is still the answer:
    // the players must be held for the whole walk and not looked up again in the registry.
    EXPECT_EQ(asked(lua), 2);
    EXPECT_TRUE(chosen == "5" || chosen == "6") << chosen;

    // The others are gone by now, and without someone to ask about the faulty check would not be
    // called. It returns 1, which Lua treats as true, but the facade accepts only a boolean.
    addPlayer(player(8));
    lua.doString("function wrong(id) return 1 end");
    EXPECT_THROW(ui().GetSXTarget(*lua.function("wrong")), std::invalid_argument);
}

TEST_F(FacadeQueryTest, RoutesAreResampledInStepsOfFourUnits) {
    // A leg gets as many equal steps as whole fours fit in it: 10 / 4 gives two steps of 5.
    // Through the jump point, 0.5 to 9.5 is 9 units, two steps of 4.5. The 2 units to 11.5 are too
    // short and are left out, so the next leg is measured from 9.5 to 19.5 and again gives two
    // steps of 5.
    twoAreaScene();
    // A straight leg of 10 units gives two steps; one of 3.9 none.
    expectRoute(ui().GetGoPoint(10, {11.5f, 0.5f}, {21.5f, 0.5f}), {11.5f, 16.5f, 21.5f});
    // 3.9 / 4 gives no step, and then even the end is dropped and only the start remains.
    expectRoute(ui().GetGoPoint(10, {11.5f, 0.5f}, {15.4f, 0.5f}), {11.5f});
    // Through the jump point: the 2-unit leg across the jump merges into the next step.
    expectRoute(ui().GetGoPoint(10, {0.5f, 0.5f}, {19.5f, 0.5f}), {0.5f, 5, 9.5f, 14.5f, 19.5f});
}

TEST_F(FacadeQueryTest, RoutesNeedAWalkableEndOrAnExitTowardsTheScene) {
    // The hero's camera follows it on the scene's "Main" object.
    engine::GameObject::create("Main");
    // Row 20 acts as an exit to scene 20 at x 15.5. From the jump point at 9.5 that is 6 units,
    // room for a single step, so the route ends 5, 9.5, 15.5.
    twoAreaScene(R"([{"protoid": 20, "sceneid": 10, "px": 15.5, "py": 0.5}])");
    // The end lies in column 10, the wall.
    EXPECT_FALSE(ui().GetGoPoint(10, {0.5f, 0.5f}, {10.5f, 0.5f}).has_value());
    // Another scene: towards the exit, whatever end was asked for.
    expectRoute(ui().GetGoPoint(20, {0.5f, 0.5f}, {1, 1}), {0.5f, 5, 9.5f, 15.5f});
    EXPECT_FALSE(ui().GetGoPoint(30, {0.5f, 0.5f}, {1, 1}).has_value());
    // An unreachable goal is an ordinary answer and logs nothing, unlike a question asked without
    // a map.
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(FacadeQueryTest, MapQueriesWithoutAMapAnswerNeutrally) {
    // The hero's camera follows it on the scene's "Main" object.
    engine::GameObject::create("Main");
    hero();
    MapUtil::mapData.reset();
    EXPECT_EQ(ui().ReturnMap(), Vector2{});
    EXPECT_EQ(ui().CheckwalkPoint({3, 4}), Vector2{});
    EXPECT_FALSE(ui().GetGoPoint(10, {0, 0}, {1, 1}).has_value());
    // One error for each of the three questions.
    EXPECT_EQ(log.errors.size(), 3u);
}

TEST_F(FacadeQueryTest, WalkPointsAndMapSize) {
    twoAreaScene();
    // 25 cells of 100 across and one row of 100. The size is in these finer units, while points
    // are given in cells.
    EXPECT_EQ(ui().ReturnMap(), (Vector2{2500, 100}));
    EXPECT_EQ(ui().CheckwalkPoint({3.3f, 0.2f}), (Vector2{3.3f, 0.2f}));
    // The wall: a walkable point of the circle of 10 round it.
    const Vector2 near = ui().CheckwalkPoint({10.5f, 0.5f});
    // On this single row only points near (0.5, 0.5) and (20.5, 0.5) are 10 away and walkable.
    // Either will do, so the test checks walkability and distance and not a fixed point.
    EXPECT_TRUE(MapUtil::canWalk(near.x, near.y));
    EXPECT_NEAR(Vector2::distance(near, {10.5f, 0.5f}), 10, 1e-3);
    // Every sample of the circle lies off this one-row map.
    EXPECT_EQ(ui().CheckwalkPoint({12.5f, 30}), Vector2{});
}

TEST_F(FacadeQueryTest, HeroAndEntityQueries) {
    auto made = hero(0x1234);
    auto self = std::dynamic_pointer_cast<RoleData>(made->data());
    self->hp(40);
    self->maxHp(90);
    self->duplicateId = 3;
    self->pk_state = 2;
    self->px = 1.5f;
    self->py = 2.5f;
    EXPECT_EQ(ui().GetHp(), 40);
    EXPECT_EQ(ui().GetMaxHp(), 90);
    EXPECT_EQ(ui().GetDuplicateId(), 3);
    EXPECT_EQ(ui().GetPkState(), 2);
    EXPECT_EQ(ui().GetPlayerCharId(), "0000000000001234");
    EXPECT_EQ(ui().GetPlayerPos(), (Vector2{1.5f, 2.5f}));
    // Asking for the position also stores it in this field, so the check must follow the call
    // above.
    EXPECT_EQ(ui().playerPos, (Vector2{1.5f, 2.5f}));

    auto dead = player(-2, 3, 4);
    dead->hp(0);
    addPlayer(dead);
    ThingUtil::instance().addAnimal(monster(9, 6, 7));
    // The id is written as 16 digits of its 64-bit pattern, so -2 becomes FF…FE; the record lookup
    // below reads the same text back as -2.
    EXPECT_EQ(ui().GetCharIdByRoleId("-2"), "FFFFFFFFFFFFFFFE");
    EXPECT_EQ(ui().GetCharIdByRoleId("8"), "");
    EXPECT_EQ(ui().GetPosByRoleId("9"), (Vector2{6, 7}));
    EXPECT_EQ(ui().GetAWBossData("0000000000000009")->roleId, 9);
    EXPECT_EQ(ui().GetAWBossData("FFFFFFFFFFFFFFFE")->roleId, -2);
    EXPECT_EQ(ui().GetAWBossData("00000000000000AA"), nullptr);
    EXPECT_TRUE(ui().IsPlayerDie(-2));
    EXPECT_TRUE(ui().IsPlayerDie(9));
    // Nobody has id 8, and an unknown player counts as dead.
    EXPECT_TRUE(ui().IsPlayerDie(8));
    EXPECT_FALSE(ui().IsPlayerDie(0x1234));
    // The distance is exactly 5 (sides 3 and 4), so the radius itself still counts as inside.
    EXPECT_TRUE(ui().IsInArea({0, 0}, {3, 4}, 5));
    EXPECT_FALSE(ui().IsInArea({0, 0}, {3, 4}, 4.9f));

    // Digits followed by other characters are refused as a whole and not read as 12.
    EXPECT_THROW(ui().GetCharIdByRoleId("12ab"), std::invalid_argument);
    EXPECT_THROW(ui().GetAWBossData("not hex"), std::invalid_argument);
}

TEST_F(FacadeQueryTest, SpawnTablesInTableOrder) {
    Travel::loadTables(
        {{"monster_spawn_cfg", R"([{"protoid": 3001, "sceneid": 10, "px": 4, "py": 5},
                                   {"protoid": 3001, "sceneid": 10, "px": 6, "py": 7}])"},
         {"npc_spawn_cfg", R"([{"protoid": 100009, "sceneid": 10, "px": 1, "py": 2},
                               {"protoid": 100002, "sceneid": 10, "px": 3, "py": 4},
                               {"protoid": 30, "sceneid": 10, "px": 8, "py": 9},
                               {"protoid": 20, "sceneid": 10, "px": 5, "py": 6}])"}});
    EXPECT_EQ(ui().GetMonsterSpawnCount(10, 3001), 2);
    EXPECT_EQ(ui().GetMonsterSpawnCount(10, 3002), 0);
    // Two rows match, and the first in the table decides.
    EXPECT_EQ(ui().GetMonsterBornPos(10, 3001), (Vector2{4, 5}));
    EXPECT_EQ(ui().GetMonsterBornPos(11, 3001), Vector2{});

    const auto npcs = ui().GetSceneNpcData(10);
    ASSERT_TRUE(npcs.has_value());
    ASSERT_EQ(npcs->size(), 2u);
    // The order is that of the table and not of the ids, and rows 30 and 20 are absent because
    // they come back as exits below.
    EXPECT_EQ((*npcs)[0]->protoid, 100009);
    EXPECT_EQ((*npcs)[1]->protoid, 100002);
    EXPECT_EQ(ui().GetNpcPos(10, 100002), (Vector2{3, 4}));
    EXPECT_EQ(ui().GetNpcPos(10, 100005), Vector2{});
    EXPECT_EQ(ui().GetNpcPos(11, 100002), Vector2{});
    // A scene without rows gives no list at all, whereas a single position that is not found is
    // the zero vector.
    EXPECT_FALSE(ui().GetSceneNpcData(11).has_value());

    const auto exits = ui().GetSceneExitData(10);
    ASSERT_TRUE(exits.has_value());
    ASSERT_EQ(exits->size(), 2u);
    EXPECT_EQ((*exits)[0]->targetSceneid, 30);
    EXPECT_EQ((*exits)[1]->targetSceneid, 20);
    EXPECT_FALSE(ui().GetSceneExitData(11).has_value());
}

}  // namespace
