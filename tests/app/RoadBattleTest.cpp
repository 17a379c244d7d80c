/*
 * Feeds hand-built raw packets to a RoadBattle and checks what it accepts, strikes and refuses.
 * The fixture puts the hero at (10, 10) and monster 50 at (13, 10) with 150 hit points. The
 * helpers build the packet bodies and pass them through send straight into the judge. Position and
 * hit points carry over from packet to packet, so the order within a test matters, while each test
 * starts with a new battle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "peers/RoadBattle.h"

namespace {

using peers::PacketBody;
using peers::RoadBattle;

constexpr std::int32_t kScene = 1001;
constexpr std::int32_t kSkill = 7;

// The loopback server's judge of the hero's packets, fed by hand: the whole road passes only
// because nothing was refused, so each check must refuse what breaks it.
class RoadBattleTest : public ::testing::Test {
  public:
    RoadBattleTest() : battle(1, kScene, {{kSkill, 1, 1.5f, 100, 3}}) {
        battle.enter(10, 10);
        battle.addMonster({50, 13, 10, 0.5f, 150, 150});
    }

    void send(std::uint16_t id, const PacketBody& body) {
        battle.onRaw(peer, {Clt2GateProtocol::eRawPacket, id, body.bytes(), true, 1});
    }
    // Positions travel as whole hundredths, so 11.5 becomes 1150; the cast drops any fraction
    // left.
    static std::int32_t wire(float units) { return static_cast<std::int32_t>(units * 100); }
    void moveBegin(float sx, float sy, float dx, float dy, std::int32_t scene = kScene) {
        send(0, PacketBody().i32(wire(sx)).i32(wire(sy)).i32(wire(dx)).i32(wire(dy)).i32(scene));
    }
    void moveEnd(float x, float y) { send(1, PacketBody().i32(wire(x)).i32(wire(y)).i32(kScene)); }
    // The u16 is the length of what follows it: two direction bytes, four for the skill, one for
    // the step and eight for the target make 15. A change to these fields must change that number
    // too. The mask keeps the low byte of a direction, so -100 goes out as 156.
    void attack(std::int32_t skill, std::int64_t target, std::int32_t step = 1,
                std::int32_t dirX = 100, std::int32_t dirY = 0) {
        send(3, PacketBody()
                    .u8(1)
                    .u16(15)
                    .u8(dirX & 0xFF)
                    .u8(dirY & 0xFF)
                    .i32(skill)
                    .u8(step)
                    .i64(target));
    }

    peers::GamePeer peer{{}};
    RoadBattle battle;
};

// The walk ends at 11.4, which leaves 1.6 to the monster at 13; the next test shows the same
// attack refused from 10, a distance of 3. Begin and end each count as an accepted move, hence
// two.
TEST_F(RoadBattleTest, AWalkUpAndAnAimedAttackInReachStrike) {
    moveBegin(10, 10, 11.5f, 10);
    moveEnd(11.4f, 10);
    attack(kSkill, 50);
    attack(kSkill, 50, 2);
    EXPECT_EQ(battle.refusals(), std::vector<std::string>{});
    EXPECT_EQ(battle.movesAccepted(), 2);
    EXPECT_EQ(battle.hp(50), 0);
    EXPECT_FALSE(battle.alive(50));
    // Late news of the death: a miss, not a fault.
    attack(kSkill, 50, 3);
    ASSERT_EQ(battle.attacks().size(), 3u);
    EXPECT_FALSE(battle.attacks()[2].hit);
    EXPECT_EQ(battle.refusals(), std::vector<std::string>{});
}

TEST_F(RoadBattleTest, EachBrokenPacketIsRefused) {
    struct Case {
        const char* what;
        // Takes the fixture by its base type, which works because the helpers are public: from the
        // test's derived class, protected ones could not be called through a base reference.
        std::function<void(RoadBattleTest&)> send;
    };
    const std::vector<Case> cases = {
        {"move in another scene", [](RoadBattleTest& t) { t.moveBegin(10, 10, 10.5f, 10, 1002); }},
        {"move from elsewhere", [](RoadBattleTest& t) { t.moveBegin(14, 10, 14.5f, 10); }},
        {"leap ahead", [](RoadBattleTest& t) { t.moveBegin(10, 10, 13, 10); }},
        {"move end elsewhere", [](RoadBattleTest& t) { t.moveEnd(10, 14); }},
        {"short move", [](RoadBattleTest& t) { t.send(1, PacketBody().i32(1000)); }},
        {"out of reach", [](RoadBattleTest& t) { t.attack(kSkill, 50); }},
        {"never granted", [](RoadBattleTest& t) { t.attack(8, 50); }},
        {"unknown target", [](RoadBattleTest& t) { t.attack(kSkill, 51); }},
        {"step past the combo", [](RoadBattleTest& t) { t.attack(kSkill, 50, 4); }},
        {"length unlike the payload",
         [](RoadBattleTest& t) { t.send(3, PacketBody().u8(1).u16(15).u8(0)); }},
    };
    // All cases share one battle, and each must add exactly one refusal. They are written for a
    // hero still at (10, 10), so a refused move must not shift him.
    for (const Case& c : cases) {
        const std::size_t before = battle.refusals().size();
        c.send(*this);
        EXPECT_EQ(battle.refusals().size(), before + 1) << c.what;
    }
    // Up close but aimed the other way.
    moveEnd(11, 10);
    attack(kSkill, 50, 1, -100, 0);
    // Leaves room for a single refusal after the cases, the attack's, so the move end before it
    // has to pass. The full 150 hit points below show that no refused attack did harm.
    EXPECT_EQ(battle.refusals().size(), cases.size() + 1);
    EXPECT_EQ(battle.hp(50), 150);
}

}  // namespace
