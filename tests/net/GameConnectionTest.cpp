/*
 * Runs GameConnection against a TestGateway on the loopback interface, covering connecting,
 * keying, framing, pings, time-outs and shutdown. Most tests first connect and receive a key, then
 * watch three things: the events raised, the packets that reach registered handlers, and the
 * frames the gateway decodes. The network work runs on its own thread, so results are awaited and
 * not read at once. The connection is a singleton that takes its intervals from the fixture, and
 * tests that change them do so before connecting. One test without a socket checks how launch
 * settings are parsed.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>
#include <chrono>
#include <future>
#include <string>

#include "NetFixture.h"
#include "NetTestSupport.h"
#include "TestGateway.h"
#include "core/TimeManager.h"
#include "net/Clt2LogicProtocol.h"
#include "net/Clt2LogicRpcMsg.h"
#include "net/NetStreamWriterPool.h"
#include "net/ProtocolSettings.h"
#include "resources/GameConfigParams.h"

using nettest::TestGateway;
using Bytes = TestGateway::Bytes;

namespace {

// The two bytes differ, so a key put together in the wrong order would read 0x7CB3 and fail the
// comparison.
constexpr std::uint16_t kKey = 0xB37C;

// Builds a packet payload: the id low byte first, then the body with no length. Id 0x0102 with
// body "a" gives 02 01 61.
Bytes bytesOf(std::uint16_t id, const std::string& body) {
    Bytes bytes{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Joins several frames into one block, so that a single send delivers them together and the parser
// has to find the borders itself.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class GameConnectionTest : public nettest::NetFixture {
  protected:
    void SetUp() override {
        NetFixture::SetUp();
        intervals.pass = std::chrono::milliseconds(1);
        // The intervals stay in a member so that a test can change one value and hand the whole
        // set over again, keeping the 1 ms pass.
        conn().SetIntervals(intervals);
    }
    // Looks the instance up on each call instead of storing a reference, which would not survive
    // the GameConnection::reset() in the launch settings test.
    static GameConnection& conn() { return GameConnection::Instance(); }

    // Connected and keyed, as the login flow sees it.
    void connectKeyed(TestGateway& gateway) {
        conn().Connect("127.0.0.1", gateway.port());
        ASSERT_TRUE(gateway.accept());
        ASSERT_TRUE(waitEvent("loginConnection"));
        // The key goes out only after the connection event has been seen, which fixes the order of
        // the recorded events.
        gateway.sendKey(kKey);
        ASSERT_TRUE(waitEvent("connectionInitKey"));
    }

    GameConnection::Intervals intervals;
};

TEST_F(GameConnectionTest, ConnectsAndRaisesConnectionAndKeyEventsInOrder) {
    TestGateway gateway;
    connectKeyed(gateway);
    EXPECT_EQ(events, (std::vector<std::string>{"loginConnection", "reConnection",
                                                "connectionInitKey", "reConnectInitKey"}));
    EXPECT_EQ(conn().context().PacketKey(), kKey);
    EXPECT_EQ(conn().context().Status(), ConnectionStatus::eConnected);
    EXPECT_TRUE(logged("Connect InterNetwork"));
    EXPECT_TRUE(logged("connect 127.0.0.1:" + std::to_string(gateway.port()) + " success"));
}

TEST_F(GameConnectionTest, FramesAreParsedAcrossSplitReceivesAndBursts) {
    TestGateway gateway;
    connectKeyed(gateway);
    const auto setPos = static_cast<std::uint16_t>(Logic2CltProtocol::eSetPos);
    const auto ready = static_cast<std::uint16_t>(Logic2CltRpcMsg::ReadyForRun);
    // Both handlers record into the same list under different labels, so one comparison checks the
    // content, the route and the order of arrival.
    MessageDispatcher::RegisterHandler(Logic2CltProtocol::eSetPos, recorder("raw"));
    MessageDispatcher::RegisterLuaPacketHandler(Logic2CltRpcMsg::ReadyForRun, recorder("lua"));

    // Sending single bytes makes the parser keep an unfinished frame between receives.
    gateway.sendByteByByte(
        TestGateway::dataFrame(Gate2CltProtocol::eRawPacket, bytesOf(setPos, "split"), 0x11));
    const auto pongTime = static_cast<std::uint64_t>(TimeManager::Instance().NowUtcTimeMS());
    // A lone server-code byte waits for a second byte before it is parsed.
    gateway.send({static_cast<std::uint8_t>(Gate2CltProtocol::eServerCode)});
    // The byte that completes the wait is already the first byte of the script frame. The server
    // code must therefore be consumed as one byte, or the rest of the burst would be misread.
    gateway.send(concat(
        {TestGateway::dataFrame(Gate2CltProtocol::eLuaPacket, bytesOf(ready, "burst1")),
         TestGateway::pongFrame(pongTime),
         TestGateway::dataFrame(Gate2CltProtocol::eRawPacket, bytesOf(setPos, "burst2"), 0xEE)}));
    ASSERT_TRUE(waitFor([&] { return packets.size() == 3; }));
    EXPECT_EQ(packets, (std::vector<std::string>{"raw:split", "lua:burst1", "raw:burst2"}));
    // The pong's time must be stored unchanged, even though the pong sits between two data frames
    // in the same block.
    EXPECT_EQ(conn().context().LastPingBackTime(), pongTime);
    EXPECT_EQ(conn().context().Status(), ConnectionStatus::eConnected);
}

TEST_F(GameConnectionTest, WritersAndScriptSendsDecodeAtTheGateway) {
    TestGateway gateway;
    connectKeyed(gateway);
    auto raw = NetStreamWriterPool::Get(static_cast<std::uint16_t>(Clt2LogicProtocol::eMoveBegin));
    raw->WriteInt(77);
    // The writer is moved into the send, so it must not be used afterwards.
    NetStreamWriter::SendToRaw(std::move(raw));
    auto lua = NetStreamWriterPool::Get(static_cast<std::uint16_t>(Clt2LogicRpcMsg::LoadChar));
    lua->WriteString("hero");
    NetStreamWriter::SendToLua(std::move(lua));

    auto first = gateway.readDataFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, Clt2GateProtocol::eRawPacket);
    EXPECT_TRUE(first->checkOk);
    // The first two bytes are the packet id, then 77 = 0x4d follows as a four-byte int, low byte
    // first.
    EXPECT_EQ(first->payload, nettest::hex("00 00 4d 00 00 00"));
    auto second = gateway.readDataFrame();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->type, Clt2GateProtocol::eLuaPacket);
    EXPECT_TRUE(second->checkOk);
    // Id 06 00, then the byte count 04 00 and the four letters of "hero".
    EXPECT_EQ(second->payload, nettest::hex("06 00 04 00 68 65 72 6f"));
}

// The client and the gateway agree on launch settings that move every protocol constant.
TEST_F(GameConnectionTest, LaunchSettingsReplaceTheProtocolConstants) {
    // The clean-up sits in a destructor because a failing ASSERT returns early; without it the
    // changed constants would stay in force for the tests that follow.
    struct Restore {
        ~Restore() {
            GameConfigParams::reset();
            ProtocolSettings::reset();
        }
    } restore;
    // Decimal and 0x notation are mixed on purpose, as both must parse: 0x7F arrives as 127 and
    // 0xFE as 254.
    const std::pair<const char*, const char*> launch[] = {{"protocol_chainseed", "0x01020304"},
                                                          {"protocol_indexmask", "123456789"},
                                                          {"protocol_tailbyte", "0x11"},
                                                          {"protocol_gatebyte", "200"},
                                                          {"protocol_checkseedhigh", "7"},
                                                          {"protocol_checkseedlow", "0xFE"},
                                                          {"protocol_keylowpos", "3"},
                                                          {"protocol_keyhighpos", "0x7F"},
                                                          {"protocol_keystep", "9"}};
    for (const auto& [key, value] : launch) GameConfigParams::setParam(key, value);
    ProtocolSettings::readLaunchConfig();
    const ProtocolSettings settings = ProtocolSettings::current();
    EXPECT_EQ(settings.chainSeed, 0x01020304u);
    EXPECT_EQ(settings.indexMask, 123456789u);
    EXPECT_EQ(settings.gateByte, 200);
    EXPECT_EQ(settings.checkSeedLow, 0xFE);
    EXPECT_EQ(settings.keyLowIndexPos, 3);
    EXPECT_EQ(settings.keyHighIndexPos, 127);
    EXPECT_EQ(settings.keyIndexStep, 9);

    // The order matters: settings first, then a reset, then the connect, so that the connection
    // starts under the new constants. The intervals are set again for the connection used from
    // here on.
    GameConnection::reset();
    conn().SetIntervals(intervals);
    TestGateway gateway;
    connectKeyed(gateway);
    // The key arrives intact only if both ends use the same changed constants to pack and unpack
    // it.
    EXPECT_EQ(conn().context().PacketKey(), kKey);
    auto raw = NetStreamWriterPool::Get(static_cast<std::uint16_t>(Clt2LogicProtocol::eMoveBegin));
    raw->WriteInt(77);
    NetStreamWriter::SendToRaw(std::move(raw));
    auto frame = gateway.readDataFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->checkOk);
    EXPECT_EQ(frame->payload, nettest::hex("00 00 4d 00 00 00"));
}

TEST(ProtocolSettingsTest, BadLaunchValuesKeepTheirDefaultsAndAreNotShown) {
    LogCapture log;
    const ProtocolSettings defaults;
    // Each value fails in its own way: one past 32 bits, one past a byte, a sign, a position above
    // 127, a trailing space, no text at all, and a prefix without digits.
    const std::pair<const char*, const char*> bad[] = {
        {"protocol_chainseed", "0x100000000"}, {"protocol_tailbyte", "256"},
        {"protocol_gatebyte", "-1"},           {"protocol_keylowpos", "128"},
        {"protocol_keyhighpos", "12 "},        {"protocol_keystep", ""},
        {"protocol_indexmask", "0x"}};
    for (const auto& [key, value] : bad) {
        // Clearing the parameters each round leaves one bad value at a time, so an error belongs
        // to the key under test.
        GameConfigParams::reset();
        GameConfigParams::setParam(key, value);
        const ProtocolSettings read = ProtocolSettings::fromLaunchConfig();
        EXPECT_EQ(read.chainSeed, defaults.chainSeed) << key;
        EXPECT_EQ(read.indexMask, defaults.indexMask) << key;
        EXPECT_EQ(read.tailByte, defaults.tailByte) << key;
        EXPECT_EQ(read.gateByte, defaults.gateByte) << key;
        EXPECT_EQ(read.keyLowIndexPos, defaults.keyLowIndexPos) << key;
        EXPECT_EQ(read.keyHighIndexPos, defaults.keyHighIndexPos) << key;
        EXPECT_EQ(read.keyIndexStep, defaults.keyIndexStep) << key;
        // Log lines are queued, so they have to be delivered before the captured errors can be
        // inspected.
        engine::Log::deliverPending();
        ASSERT_FALSE(log.errors.empty()) << key;
        // Comparing the whole message also ensures that it names the setting without repeating the
        // rejected value.
        EXPECT_EQ(log.errors.back(),
                  std::string("launch setting ") + key + " is not valid; default kept");
    }
    GameConfigParams::reset();
}

TEST_F(GameConnectionTest, OversizedPayloadIsRefusedAndTheStreamStaysInStep) {
    TestGateway gateway;
    connectKeyed(gateway);
    ByteBuffer huge;
    for (int i = 0; i < 70000; ++i) huge.WriteByte(static_cast<std::uint8_t>(i));
    conn().SendMessage(huge, Clt2GateProtocol::eRawPacket);
    // There is no wait before this check, so the refusal has to be reported by the time
    // SendMessage returns.
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("70000"), std::string::npos);

    ByteBuffer small;
    small.WriteUShort(4);
    conn().SendMessage(small, Clt2GateProtocol::eRawPacket);
    // Had any part of the refused payload reached the stream, this frame would not decode with a
    // correct check.
    auto frame = gateway.readDataFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->checkOk);
    EXPECT_EQ(frame->payload, nettest::hex("04 00"));
}

TEST_F(GameConnectionTest, ProtocolErrorsCloseTheConnection) {
    const struct {
        const char* name;
        Bytes frame;
    } cases[] = {
        {"frame type 5", {5, 0}},
        {"frame type 255", {255, 1, 2}},
        {"key index outside the block", TestGateway::badKeyFrame()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same connection object serves all three rounds. Without the clearing, an event left
        // from the previous round would satisfy the waits below at once.
        events.clear();
        TestGateway gateway;
        conn().Connect("127.0.0.1", gateway.port());
        ASSERT_TRUE(gateway.accept());
        ASSERT_TRUE(waitEvent("loginConnection"));
        // No key has been sent yet, so a bad frame must close the connection even in the state
        // before keying.
        gateway.send(c.frame);
        EXPECT_TRUE(waitEvent("connectionLost"));
        EXPECT_TRUE(gateway.waitClientClosed());
        EXPECT_EQ(conn().context().Status(), ConnectionStatus::eDisconnected);
    }
}

TEST_F(GameConnectionTest, GatewayCloseIsALostConnection) {
    TestGateway gateway;
    connectKeyed(gateway);
    gateway.closeClient();
    ASSERT_TRUE(waitEvent("connectionLost"));
    // Losing an established connection and failing to make one are separate events, and only the
    // first may be raised here.
    EXPECT_EQ(count("connectError"), 0);
}

TEST_F(GameConnectionTest, ClientDisconnectPostsNothingAndASecondOneReportsTheCall) {
    TestGateway gateway;
    connectKeyed(gateway);
    conn().Disconnect(true);
    EXPECT_TRUE(gateway.waitClientClosed());
    // A disconnect asked for by the client itself must leave no reconnect pending.
    EXPECT_FALSE(conn().context().Reconnect());
    conn().Disconnect(true);
    // The second call finds nothing to close and shows up in the log. Waiting for that line also
    // gives a wrongly posted connectionLost time to arrive before the count.
    ASSERT_TRUE(waitFor([&] { return logged("网络层调用断开"); }));
    EXPECT_EQ(count("connectionLost"), 0);
}

TEST_F(GameConnectionTest, RefusedConnectFailsOnceAndEachAttemptTakesANewId) {
    int port = 0;
    {
        // The gateway is created only to obtain a port number. It is gone at the end of the scope,
        // so nothing listens there and the connect is refused.
        TestGateway closed;
        port = closed.port();
    }
    const std::uint32_t before = conn().GetConnId();
    conn().Connect("127.0.0.1", port);
    ASSERT_TRUE(waitEvent("connectError"));
    EXPECT_EQ(conn().GetConnId(), before + 1);
    EXPECT_TRUE(logged("connect 127.0.0.1:" + std::to_string(port) + " failure"));
    conn().Connect("127.0.0.1", port);
    // Waits on the count because the first connectError is still in the list and would satisfy a
    // plain wait for the name.
    ASSERT_TRUE(waitFor([&] { return count("connectError") == 2; }));
    EXPECT_EQ(conn().GetConnId(), before + 2);
}

TEST_F(GameConnectionTest, ConnectWhileConnectedChangesNothing) {
    TestGateway gateway;
    connectKeyed(gateway);
    // Host and port both differ from the live ones, so a call that was not ignored would show in
    // the context.
    conn().Connect("10.0.0.1", 1);
    EXPECT_TRUE(logged("Don't need Connect."));
    EXPECT_EQ(conn().context().Host(), "127.0.0.1");
    EXPECT_EQ(conn().context().Port(), gateway.port());
}

TEST_F(GameConnectionTest, Ipv6HostTakesTheV6Road) {
    TestGateway gateway(true);
    // A machine without IPv6 loopback cannot run this case, so it is skipped and not failed.
    if (!gateway.ok()) GTEST_SKIP() << "no IPv6 loopback here";
    conn().Connect("::1", gateway.port());
    ASSERT_TRUE(gateway.accept());
    ASSERT_TRUE(waitEvent("loginConnection"));
    EXPECT_TRUE(logged("Connect InterNetworkV6"));
}

TEST_F(GameConnectionTest, UnansweredPingsDropTheConnectionAfterOnePing) {
    // With a ping after 50 ms and a time-out at 100 ms, there is room for one unanswered ping
    // before the connection drops.
    intervals.pingMs = 50;
    intervals.timeoutMs = 100;
    conn().SetIntervals(intervals);
    TestGateway gateway;
    connectKeyed(gateway);
    auto ping = gateway.readFrame();
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->type, Clt2GateProtocol::ePing);
    // The time-out comes first, so the connection closes without a second ping.
    EXPECT_FALSE(gateway.readFrame());
    ASSERT_TRUE(waitEvent("connectionLost"));
    EXPECT_TRUE(logged("ConnectionTimeOut"));
}

TEST_F(GameConnectionTest, AnsweredPingsKeepTheConnectionAndSetThePingDelay) {
    // Six pings last longer than the time-out, so only the answers keep the connection; the
    // time-out stays wide enough for a busy machine.
    intervals.pingMs = 100;
    intervals.timeoutMs = 300;
    conn().SetIntervals(intervals);
    TestGateway gateway;
    connectKeyed(gateway);
    // A marker far above a loopback round trip; a smaller value at the end shows that the pongs
    // updated the delay.
    TimeManager::Instance().PingDelay = 12345;
    for (int i = 0; i < 6; ++i) {
        auto ping = gateway.readFrame();
        ASSERT_TRUE(ping) << "ping " << i;
        ASSERT_EQ(ping->type, Clt2GateProtocol::ePing);
        // The pong returns the time taken from the ping itself.
        gateway.send(TestGateway::pongFrame(ping->pingTime));
    }
    // The condition cannot become true, so the call serves only to let events already posted be
    // delivered before they are counted.
    waitFor([] { return false; }, 0);
    EXPECT_EQ(count("connectionLost"), 0);
    EXPECT_LT(TimeManager::Instance().PingDelay.load(), 12345u);
}

TEST_F(GameConnectionTest, StopEndsAConnectThatGetsNoAnswer) {
    // Ten minutes rules out the time-out as the reason the connect ends, which leaves Stop.
    intervals.timeoutMs = 600000;
    conn().SetIntervals(intervals);
    // A gateway whose accept queue is full drops the handshake, so the connect hangs.
    TestGateway gateway(false, 0);
    std::vector<int> fillers;
    // These connects occupy the accept queue, which the gateway was given a length of 0 for. Their
    // descriptors stay open until the end of the test so that the queue stays full.
    for (int i = 0; i < 4; ++i) fillers.push_back(nettest::connectNonBlocking(gateway.port()));
    conn().Connect("127.0.0.1", gateway.port());
    ASSERT_TRUE(waitFor([] { return conn().context().Status() == ConnectionStatus::eConnecting; }));
    // Several passes later it is still waiting, and the thread is not held by it.
    waitFor([] { return false; }, 50);
    if (conn().context().Status() != ConnectionStatus::eConnecting)
        GTEST_SKIP() << "this kernel answered the handshake";
    conn().Stop();
    // Wait runs on another thread so that this one can put a limit of five seconds on it.
    auto joined = std::async(std::launch::async, [] { conn().Wait(); });
    ASSERT_EQ(joined.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    ASSERT_TRUE(waitEvent("connectError"));
    EXPECT_EQ(count("connectError"), 1);
    for (int fd : fillers) close(fd);
}

TEST_F(GameConnectionTest, AConnectThatGetsNoAnswerFailsAfterTheTimeOut) {
    // The accept queue is filled as in the test above, but nobody calls Stop, so the 100 ms
    // time-out has to end the attempt.
    intervals.timeoutMs = 100;
    conn().SetIntervals(intervals);
    TestGateway gateway(false, 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) fillers.push_back(nettest::connectNonBlocking(gateway.port()));
    conn().Connect("127.0.0.1", gateway.port());
    ASSERT_TRUE(waitEvent("connectError"));
    EXPECT_EQ(conn().context().Status(), ConnectionStatus::eDisconnected);
    for (int fd : fillers) close(fd);
}

// The name look-up runs without the socket lock: Disconnect and Stop return while it hangs, and
// its late answer opens no socket.
TEST_F(GameConnectionTest, DisconnectAndStopDoNotWaitForAHangingNameLookUp) {
    // The first promise tells the test that the look-up has begun; the second keeps it hanging
    // until the test lets it go.
    std::promise<void> entered;
    std::promise<void> release;
    // A shared future can be copied into the lambda, while a plain one would make the lambda
    // impossible to copy.
    std::shared_future<void> released = release.get_future().share();
    int lookUps = 0;
    TestGateway gateway;
    const int port = gateway.port();
    conn().SetResolver([&, released, port](const std::string& host, std::int32_t asked, int) {
        // A plain int is enough, since the test reads it only after Wait has returned.
        ++lookUps;
        entered.set_value();
        released.wait();
        EXPECT_EQ(host, "gateway.invalid");
        EXPECT_EQ(asked, port);
        // The late answer points at the live gateway, with port and address in network byte order.
        // If it were used, the connection would succeed and be noticed by the accept below.
        GameConnection::Address address;
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.length = sizeof(sockaddr_in);
        return std::optional(address);
    });
    conn().Connect("gateway.invalid", port);
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto disconnected = std::async(std::launch::async, [] { conn().Disconnect(true); });
    EXPECT_EQ(disconnected.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // The look-up is still blocked here, as its release comes on the next line. A Stop that waited
    // for it would hang the test.
    conn().Stop();
    release.set_value();
    // After this the resolver no longer runs, so the locals it holds by reference can go out of
    // scope.
    conn().Wait();
    EXPECT_EQ(lookUps, 1);
    EXPECT_FALSE(gateway.accept(100));
    EXPECT_TRUE(waitEvent("connectError"));
    // Disconnect and Stop both hit the same attempt, yet it may be reported as failed only once.
    EXPECT_EQ(count("connectError"), 1);
    EXPECT_EQ(count("loginConnection"), 0);
}

}  // namespace
