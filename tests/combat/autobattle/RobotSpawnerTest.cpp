/*
 * Checks when robots appear and what they are given: HookControl's OnMoveToNPC and AddDummyPlayer
 * make them, and the tests read them back out of ThingUtil. The hero, the route with its NPCs and
 * the parameters have to be in place before the call that spawns. All of that state sits in
 * singletons, so a test that loops over cases resets the ones it uses at the top of each pass. The
 * roll bands and the name tables are read directly from RobotSpawner.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "combat/autobattle/RobotSpawner.h"
#include "entities/hero/RobotFixture.h"

namespace {

constexpr std::int64_t kNpc = 800000001;

class RobotSpawnerTest : public RobotTest {
  protected:
    // The registered robots, in the order they were made.
    static std::vector<ClientPlayer*> robots() {
        std::vector<ClientPlayer*> found;
        for (const auto& [id, thing] : ThingUtil::instance().getAllThings()) {
            // The registry holds the hero and the NPCs too; the cast yields null for them, so only
            // robots are collected.
            if (auto* r = dynamic_cast<ClientPlayer*>(thing.get())) found.push_back(r);
        }
        // Client ids count down, so the highest roleId belongs to the robot made first.
        std::sort(found.begin(), found.end(), [](ClientPlayer* a, ClientPlayer* b) {
            return a->data()->roleId > b->data()->roleId;
        });
        return found;
    }
    // NPCs 800000001.. on the route's nodes at x = 0.5 + node index.
    static void npcRoute(const std::vector<std::int64_t>& ids) {
        std::string text;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            text += (i ? ";" : "") + std::to_string(ids[i]);
            // An id that occurs twice on the route gets one NPC, at its first index; the route
            // text still names it twice.
            if (!ThingUtil::instance().getThingById(ids[i])) {
                npc(ids[i], 0.5f + static_cast<float>(i), 4.5f);
            }
        }
        route(text);
    }
};

TEST_F(RobotSpawnerTest, SpawnsTwoRobotsPerRouteOccurrenceWhileNoMoreThanTenLive) {
    struct Case {
        const char* name;
        bool needRobot;
        std::int32_t alive;
        std::vector<std::int64_t> path;
        std::size_t spawned;
    };
    const std::vector<Case> cases = {
        {"switch off", false, 0, {kNpc, 800000002, 800000003}, 0},
        {"none alive", true, 0, {kNpc, 800000002, 800000003}, 2},
        {"ten alive still spawn", true, 10, {kNpc, 800000002, 800000003}, 2},
        {"eleven alive", true, 11, {kNpc, 800000002, 800000003}, 0},
        {"twice on the route", true, 0, {kNpc, 800000002, kNpc, 800000003}, 4},
        {"not on the route", true, 0, {800000002, 800000003}, 0},
        {"route of one", true, 0, {kNpc}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without these resets the robots and the live count of one row would be counted in the
        // next.
        ThingUtil::reset();
        HookControl::reset();
        GameConfigParams::reset();
        hero();
        if (c.needRobot) GameConfigParams::setParam(RobotSpawner::kNeedRobot, "");
        npcRoute(c.path);
        HookControl& hook = HookControl::Instance();
        // The count is set by hand, with no robots behind it, so the limit is tested apart from
        // the registry. It is compared before a call spawns: 10 still lets two robots in and ends
        // at 12, while 11 lets in none.
        hook.gCurClientCount = c.alive;
        hook.OnMoveToNPC(kNpc);
        EXPECT_EQ(robots().size(), c.spawned);
        EXPECT_EQ(hook.gCurClientCount, c.alive + static_cast<std::int32_t>(c.spawned));
    }
}

// Each robot stands on the route node of its start index, the NPC's own node or one next to
// it, wrapping around the ends of the route.
TEST_F(RobotSpawnerTest, RobotsStartOnTheNpcsNodeOrANeighbourWrappingAround) {
    hero();
    GameConfigParams::setParam(RobotSpawner::kNeedRobot, "true");
    const std::vector<std::int64_t> path = {kNpc, 800000002, 800000003, 800000004, 800000005};
    npcRoute(path);
    std::vector<std::int32_t> starts;
    // Two robots come per call until the count passes ten: after six calls twelve live, and the
    // other six calls add nothing.
    for (int call = 0; call < 12; ++call) HookControl::Instance().OnMoveToNPC(kNpc);
    for (ClientPlayer* r : robots()) {
        const std::int32_t start = r->m_startAIPath;
        starts.push_back(start);
        // The NPC is node 0 of five, so offset -1 wraps to 4, offset 0 stays at 0 and offset 1
        // gives 1.
        ASSERT_TRUE(start == 4 || start == 0 || start == 1) << start;
        const ThingUtil::Entity node =
            ThingUtil::instance().getThingById(path[static_cast<std::size_t>(start)]);
        EXPECT_EQ(r->currentPoint(), node->currentPoint()) << start;
    }
    EXPECT_EQ(starts.size(), 12u);
    // Start 1 is allowed but not demanded, as it needs a roll of 91 or more.
    EXPECT_NE(std::find(starts.begin(), starts.end(), 4), starts.end());
    EXPECT_NE(std::find(starts.begin(), starts.end(), 0), starts.end());
}

TEST_F(RobotSpawnerTest, TheRouteOffsetFollowsTheRoll) {
    // The pairs are the edges of the three bands: 0 to 39 goes one node back, 40 to 90 stays, 91
    // to 99 goes one node on.
    for (const auto& [roll, offset] : {std::pair{0, -1}, std::pair{39, -1}, std::pair{40, 0},
                                      std::pair{90, 0}, std::pair{91, 1}, std::pair{99, 1}}) {
        EXPECT_EQ(RobotSpawner::routeOffset(roll), offset) << roll;
    }
}

// Robots take the registry's client ids, never an id the server could give; the name's given
// part comes from the table of the robot's gender.
TEST_F(RobotSpawnerTest, RobotsHaveClientIdsRandomGendersAndNamesOfTheirGender) {
    hero().usData()->lvl(33);
    std::vector<std::int64_t> ids;
    std::vector<std::int32_t> genders;
    // Calling AddDummyPlayer directly passes by the limit on live robots, so all thirty are made.
    for (int i = 0; i < 30; ++i) HookControl::Instance().AddDummyPlayer(1.5f, 2.5f, 1);
    for (ClientPlayer* r : robots()) {
        UsData& record = *r->usData();
        ids.push_back(record.roleId);
        genders.push_back(record.gender);
        EXPECT_EQ(record.lvl(), 33);
        EXPECT_EQ(record.kind, AnKind::PLAYER);
        EXPECT_EQ(r->m_startAIPath, 1);
        // The basic attack is derived from the gender; gender 2, for example, gives 400021001.
        EXPECT_EQ(r->basicAttack(), record.gender * 10000 + 400001001);
        const std::string name = record.nickname().value_or("");
        // Gender 1 draws from gMan; genders 2 and 3 both draw from gLady.
        const std::vector<std::string_view> given =
            record.gender == 1 ? std::vector<std::string_view>(RobotSpawner::gMan.begin(),
                                                               RobotSpawner::gMan.end())
                               : std::vector<std::string_view>(RobotSpawner::gLady.begin(),
                                                               RobotSpawner::gLady.end());
        // Some family name followed by a given name of the gender's table.
        const bool split = std::any_of(
            RobotSpawner::gModifier.begin(), RobotSpawner::gModifier.end(),
            [&](std::string_view family) {
                // Family names differ in length, so every family name that fits the start is
                // tried, and what remains must be a whole given name.
                return name.starts_with(family) &&
                       std::find(given.begin(), given.end(),
                                 std::string_view(name).substr(family.size())) != given.end();
            });
        EXPECT_TRUE(split) << name;
    }
    ASSERT_EQ(ids.size(), 30u);
    // The list is already sorted downwards, so a step of exactly one rules out gaps and
    // duplicates; with the first id below zero, all of them are negative.
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] - 1);
    EXPECT_LT(ids.front(), 0);
    for (std::int32_t gender : {1, 2, 3}) {
        EXPECT_NE(std::find(genders.begin(), genders.end(), gender), genders.end()) << gender;
    }
    EXPECT_EQ(HookControl::Instance().gCurClientCount, 30);
}

TEST_F(RobotSpawnerTest, TheNameTablesHoldOneAndTwoCharacterNames) {
    const auto singles = [](const auto& table) {
        // Every name character takes three bytes in UTF-8.
        return std::count_if(table.begin(), table.end(),
                             [](std::string_view n) { return n.size() == 3; });
    };
    // Only one-character entries are counted; a two-character name such as the last one of gLady
    // takes six bytes.
    EXPECT_EQ(singles(RobotSpawner::gModifier), 166);
    EXPECT_EQ(singles(RobotSpawner::gMan), 99);
    EXPECT_EQ(singles(RobotSpawner::gLady), 25);
    EXPECT_EQ(RobotSpawner::gModifier.front(), "赵");
    EXPECT_EQ(RobotSpawner::gLady.back(), "夜香");
}

TEST_F(RobotSpawnerTest, ThePlatformSwitchesRobotsOnWhenItIsARobotChannel) {
    for (const auto& [platform, on] :
         {std::pair{"chanB", true}, std::pair{"chanC", false}, std::pair{"", false}}) {
        SCOPED_TRACE(platform);
        GameConfigParams::reset();
        GameConfigParams::setParam(RobotSpawner::kRobotChannels, "chanA;chanB");
        GameConfigParams::setParam(GameConfigParams::KEY_PLATFORM, platform);
        // The switch is set while the instance is being built, so the old instance has to go and
        // the parameters must be set before Instance() is called, here just for that effect.
        HookControl::reset();
        HookControl::Instance();
        EXPECT_EQ(GameConfigParams::hasParam(RobotSpawner::kNeedRobot), on);
    }
}

}  // namespace
