/*
 * Checks the client's outgoing battle requests, first as bytes on a loopback connection and then
 * as single number conversions. connectKeyed brings the connection up to the point where the
 * gateway has handed over its key; after that each request is sent and its frame read back before
 * the next one goes out. A separate test sends without a connection and compares the pool counts
 * before and after.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "combat/battle/FightControl.h"
#include "net/ByteBufferPool.h"
#include "net/NetFixture.h"
#include "net/NetStreamWriterPool.h"
#include "net/NetTestSupport.h"
#include "net/TestGateway.h"

namespace {

using nettest::TestGateway;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class BattleCmdSendTest : public nettest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        GameConnection::Intervals intervals;
        intervals.pass = std::chrono::milliseconds(1);
        GameConnection::Instance().SetIntervals(intervals);
    }
    // The steps depend on each other: the key is sent only after the client has reported the
    // connection, and requests start once the key event has arrived.
    void connectKeyed(TestGateway& gateway) {
        GameConnection::Instance().Connect("127.0.0.1", gateway.port());
        ASSERT_TRUE(gateway.accept());
        ASSERT_TRUE(waitEvent("loginConnection"));
        gateway.sendKey(0x4C21);
        ASSERT_TRUE(waitEvent("connectionInitKey"));
    }
};

TEST_F(BattleCmdSendTest, TheGatewayReceivesEachCommandAsARawPacket) {
    struct Case {
        const char* what;
        std::function<void()> send;
        const char* payload;
    };
    // From (0, 0) the offset (-3, 4) has length 5, giving the direction (-0.6, 0.8): -60 is sent
    // as c4 and 80 as 50. The facing of 90 passed with it has no effect.
    const FightControl::AttackTarget aside{{-3, 4}, 7};
    // With attacker and target on one point there is no direction to normalize, and both direction
    // bytes are 0 instead of falling back to the facing.
    const FightControl::AttackTarget onTop{{2, 2}, 9};
    // Each payload has a 16-bit 3, the command byte, the 16-bit length of the fields and the
    // fields. For an attack the length is 0f: two direction bytes, a 4-byte skill, a step byte and
    // an 8-byte target make 15.
    const Case cases[] = {
        {"facing 180 without a target",
         [] {
             FightControl::reqSkillAttack({1, 1}, 180, 1001, 2, nullptr);
         },
         "03 00 01 0f 00 9c 00 e9 03 00 00 02 00 00 00 00 00 00 00 00"},
        {"towards a target",
         [&] {
             FightControl::reqSkillAttack({0, 0}, 90, 1001, 1, &aside);
         },
         "03 00 01 0f 00 c4 50 e9 03 00 00 01 07 00 00 00 00 00 00 00"},
        {"a target on the attacker, follower step 99",
         [&] {
             FightControl::reqSkillAttack({2, 2}, 45, 0, 99, &onTop);
         },
         "03 00 01 0f 00 00 00 00 00 00 00 63 09 00 00 00 00 00 00 00"},
        {"jump", [] { FightControl::reqJumpTo(12.345f, -0.019f, 20, 15, 25); },
         "03 00 02 14 00 d2 04 00 00 ff ff ff ff 14 00 00 00 0f 00 00 00 19 00 00 00"},
        {"rush", [] { FightControl::reqRushTo(1.999f, kNaN, 1); },
         "03 00 03 09 00 c7 00 00 00 00 00 00 80 01"},
        {"fight state", [] { FightControl::reqFightState(1); }, "03 00 04 01 00 01"},
    };
    TestGateway gateway;
    connectKeyed(gateway);
    for (const Case& c : cases) {
        c.send();
        auto frame = gateway.readDataFrame();
        ASSERT_TRUE(frame) << c.what;
        EXPECT_EQ(frame->type, Clt2GateProtocol::eRawPacket) << c.what;
        EXPECT_TRUE(frame->checkOk) << c.what;
        EXPECT_EQ(nettest::hexOf(frame->payload), c.payload) << c.what;
    }
}

TEST_F(BattleCmdSendTest, SendersGiveTheirBuffersBack) {
    // Not connected: the packet goes nowhere, yet both pools get their objects back.
    ByteBufferPool::Put(std::make_unique<ByteBuffer>());
    NetStreamWriterPool::Put(std::make_unique<NetStreamWriter>());
    // Counted after one object was put into each pool, so a sender that kept what it took would
    // leave a lower number.
    const std::size_t buffers = ByteBufferPool::pool().Count();
    const std::size_t writers = NetStreamWriterPool::pool().Count();
    FightControl::reqSkillAttack({0, 0}, 0, 1, 1, nullptr);
    FightControl::reqJumpTo(1, 1, 1, 1, 1);
    FightControl::reqRushTo(1, 1, 1);
    FightControl::reqFightState(1);
    EXPECT_EQ(ByteBufferPool::pool().Count(), buffers);
    EXPECT_EQ(NetStreamWriterPool::pool().Count(), writers);
}

// Truncation makes -12.345 into -1234, where rounding down would give -1235. Values beyond the int
// range stop at its ends, and NaN becomes INT_MIN.
TEST(BattleWireFormTest, PositionsTruncateTowardZeroAndSaturate) {
    const std::pair<float, std::int32_t> cases[] = {
        {12.345f, 1234},  {-0.019f, -1},     {1.999f, 199},   {-12.345f, -1234}, {0, 0},
        {1e30f, INT_MAX}, {-1e30f, INT_MIN}, {kInf, INT_MAX}, {-kInf, INT_MIN},  {kNaN, INT_MIN},
    };
    for (const auto& [units, wire] : cases) {
        EXPECT_EQ(FightControl::wirePosition(units), wire) << units;
    }
}

// The component is limited to -1..1 before scaling: 2.0 gives 100, since 200 would read as -56 in
// a signed byte. Negative values wrap, so -0.5 becomes -50 and is sent as 206.
TEST(BattleWireFormTest, DirectionsAreHundredthsInTheLowByte) {
    const std::pair<float, int> cases[] = {
        {1.0f, 100}, {-1.0f, 156}, {-0.5f, 206}, {0.999f, 99}, {-0.999f, 157},
        {2.0f, 100}, {-2.0f, 156}, {0, 0},       {kNaN, 0},
    };
    for (const auto& [component, wire] : cases) {
        EXPECT_EQ(FightControl::wireDirection(component), wire) << component;
    }
}

}  // namespace
