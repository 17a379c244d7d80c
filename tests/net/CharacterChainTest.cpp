/*
 * Feeds server replies straight into LogicCenter's handlers and checks the script packets that
 * come out at a loopback gateway. Only the outgoing half crosses the socket, through the
 * process-wide GameConnection. SetUp connects and waits for the key event before a test body runs,
 * and the singletons are reset on both sides of each test so that no account or character state
 * carries over.
 */
#include <gtest/gtest.h>

#include <string>

#include "NetFixture.h"
#include "NetTestSupport.h"
#include "TestGateway.h"
#include "net/GameConnection.h"
#include "resources/ServerConfig.h"
#include "world/LogicCenter.h"

using nettest::TestGateway;

namespace {

// The native character chain against the loopback gateway: what reaches the wire.
class CharacterChainTest : public nettest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        ServerConfig::reset();
        LogicCenter::reset();
        GameConnection::Intervals fast;
        fast.pass = std::chrono::milliseconds(1);
        GameConnection::Instance().SetIntervals(fast);
        GameConnection::Instance().Connect("127.0.0.1", gateway.port());
        ASSERT_TRUE(gateway.accept());
        ASSERT_TRUE(waitEvent("loginConnection"));
        gateway.sendKey(0x0F0F);
        ASSERT_TRUE(waitEvent("connectionInitKey"));
    }
    void TearDown() override {
        LogicCenter::reset();
        ServerConfig::reset();
        NetFixture::TearDown();
    }
    static ByteBuffer reply(std::initializer_list<std::uint8_t> bytes) {
        ByteBuffer buffer;
        for (std::uint8_t b : bytes) buffer.WriteByte(b);
        return buffer;
    }
    std::string nextScriptPacket() {
        auto frame = gateway.readDataFrame();
        // A missing frame and a frame of another type both become "none", which matches no
        // expected hex text.
        if (!frame || frame->type != Clt2GateProtocol::eLuaPacket) return "none";
        return nettest::hexOf(frame->payload);
    }

    TestGateway gateway;
};

TEST_F(CharacterChainTest, AnEmptyListCreatesACharacterNamedAfterTheAccount) {
    // The length byte counts UTF-16 units, the UTF-8 bytes follow: what the server reads.
    ServerConfig::userID(
        "\xE7\x8E\xB2"
        "a");
    LogicCenter& center = LogicCenter::Instance();
    // A first byte of 1 refuses the login and must send nothing. A stray packet from it would push
    // the later ones back and break the comparisons that follow.
    ByteBuffer refused = reply({1, 0, 0, 0});
    center.onUserLoginRet(refused);
    ByteBuffer accepted = reply({0, 0, 0, 0});
    center.onUserLoginRet(accepted);
    EXPECT_EQ(nextScriptPacket(), "02 00");
    ByteBuffer empty = reply({0});
    center.onQueryCharListRet(empty);
    // After the id 03 00, the count 02 covers two UTF-16 units that take four UTF-8 bytes.
    EXPECT_EQ(nextScriptPacket(), "03 00 02 e7 8e b2 61 00 01");
    ByteBuffer created = reply({3, 'a', 'b', 'c'});
    center.onCreateCharRet(created);
    EXPECT_EQ(nextScriptPacket(), "06 00 03 61 62 63");
}

TEST_F(CharacterChainTest, AListLoadsItsFirstCharacter) {
    // The first name is "xy", so the request carries 02 78 79 and nothing of the later "zw".
    ByteBuffer list = reply({2, 2, 'x', 'y', 1, 'n', 0, 5, 0, 0, 0, 1, 1, 2, 'z', 'w'});
    LogicCenter::Instance().onQueryCharListRet(list);
    EXPECT_EQ(nextScriptPacket(), "06 00 02 78 79");
}

}  // namespace
