/*
 * Exercises the queue between the socket side and the game: tests post events with AddNetEvent,
 * and processEvents drains them into bus events or packet handlers. The post helpers stamp events
 * with the current connection number unless a test passes another one. Handlers made by recorder
 * append to packets, while bus events land in events, so each test compares those lists with the
 * expected order. No gateway is needed, because the events are put into the queue directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "NetFixture.h"
#include "interp/host/ScriptManager.h"
#include "net/ByteBufferPool.h"
#include "net/NetEventPool.h"
#include "net/NetStreamWriterPool.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a raw packet as the dispatcher reads it: a 16-bit identifier, low byte first, then the
// body. eSetPos is 5, so the body "a" gives 05 00 61.
Bytes packet(Logic2CltProtocol id, const std::string& body) {
    const auto raw = static_cast<std::uint16_t>(id);
    Bytes bytes{static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

class NetworkManagerTest : public nettest::NetFixture {
  protected:
    static std::uint32_t current() { return GameConnection::Instance().GetConnId(); }
    static void postRaw(const std::string& body, std::uint32_t connId = current()) {
        NetworkManager::AddNetEvent(connId, NetworkEvent::RecvData, Gate2CltProtocol::eRawPacket,
                                    packet(Logic2CltProtocol::eSetPos, body));
    }
    static void post(NetworkEvent ev, std::uint32_t connId = current()) {
        NetworkManager::AddNetEvent(connId, ev, Gate2CltProtocol::eRawPacket, {});
    }
};

// Connected and InitKey each raise two bus events, one for the login and one for the reconnection.
// DisconnectCall raises none and leaves just its log line, which is why connectionLost appears
// once although two kinds of disconnect are posted.
TEST_F(NetworkManagerTest, ConnectionEventsBecomeBusEvents) {
    for (NetworkEvent ev :
         {NetworkEvent::Connected, NetworkEvent::ConnectFailure, NetworkEvent::InitKey,
          NetworkEvent::Disconnect, NetworkEvent::DisconnectCall})
        post(ev);
    NetworkManager::processEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"loginConnection", "reConnection", "connectError",
                                                "connectionInitKey", "reConnectInitKey",
                                                "connectionLost"}));
    EXPECT_TRUE(logged("连接失败"));
    EXPECT_TRUE(logged("收到InitKey"));
    EXPECT_TRUE(logged("网络层调用断开"));
    // Outside the scene "main" a loss is not reported to the reconnection service.
    EXPECT_FALSE(logged("连接断开"));
}

// Disabling dispatch must not lose anything: a drain while disabled leaves the queue alone, and
// packets posted before and after it is enabled again come out in one unbroken order.
TEST_F(NetworkManagerTest, DisabledDispatchHoldsEventsUntilCleared) {
    MessageDispatcher::RegisterHandler(Logic2CltProtocol::eSetPos, recorder("p"));
    NetworkManager::DisableDispatch(true);
    postRaw("1");
    postRaw("2");
    NetworkManager::processEvents();
    EXPECT_TRUE(packets.empty());
    NetworkManager::DisableDispatch(false);
    postRaw("3");
    NetworkManager::processEvents();
    EXPECT_EQ(packets, (std::vector<std::string>{"p:1", "p:2", "p:3"}));
}

TEST_F(NetworkManagerTest, AHandlerThatDisablesDispatchEndsTheDrainAfterItsPacket) {
    MessageDispatcher::RegisterHandler(
        Logic2CltProtocol::eSetPos,
        MessageDispatcher::MessageHandle::withKey(
            engine::DelegateKey::named(this, "switch"), [this](ByteBuffer& body) {
                packets.push_back(std::string(1, static_cast<char>(body.ReadByte())));
                // The flag is looked at again between packets, so "a" finishes normally and "b"
                // stays queued until dispatch is enabled.
                NetworkManager::DisableDispatch(true);
            }));
    postRaw("a");
    postRaw("b");
    NetworkManager::processEvents();
    EXPECT_EQ(packets, (std::vector<std::string>{"a"}));
    NetworkManager::DisableDispatch(false);
    NetworkManager::processEvents();
    EXPECT_EQ(packets, (std::vector<std::string>{"a", "b"}));
}

TEST_F(NetworkManagerTest, TheBudgetCutsTheDrainAndLaterFramesFinishInOrder) {
    // The manager reads its time through the replaced clock, so the only time that passes is the 2
    // ms each handler call adds. That makes the cut exact and independent of the machine's speed.
    std::chrono::nanoseconds now{0};
    NetworkManager::setClock([&now] { return now; });
    MessageDispatcher::RegisterHandler(
        Logic2CltProtocol::eSetPos,
        MessageDispatcher::MessageHandle::withKey(
            engine::DelegateKey::named(this, "slow"), [&](ByteBuffer& body) {
                packets.push_back(std::to_string(body.ReadByte()));
                now += std::chrono::milliseconds(2);
            }));
    for (char i = 0; i < 5; ++i) postRaw(std::string(1, i));
    NetworkManager::processEvents();
    // After two packets 4 ms are used and the drain goes on; after the third it stands at 6 ms and
    // stops, leaving packets 3 and 4.
    EXPECT_EQ(packets.size(), 3u);
    // Posted before the second drain but not handled in it, although that drain uses only 4 ms. A
    // drain that finishes leftovers does not go on to newly posted events, so packet 5 waits for
    // the third call.
    postRaw(std::string(1, 5));
    NetworkManager::processEvents();
    EXPECT_EQ(packets, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    NetworkManager::processEvents();
    EXPECT_EQ(packets.size(), 6u);
}

TEST_F(NetworkManagerTest, AThrowingHandlerIsCaughtAndItsRecordsGoBackToThePools) {
    MessageDispatcher::RegisterHandler(
        Logic2CltProtocol::eSetPos,
        MessageDispatcher::MessageHandle::withKey(engine::DelegateKey::named(this, "throw"),
                                                  [this](ByteBuffer& body) {
                                                      const std::uint8_t b = body.ReadByte();
                                                      packets.push_back(std::to_string(b));
                                                      if (b == 1)
                                                          throw std::runtime_error("bad body");
                                                  }));
    postRaw(std::string(1, 1));
    postRaw(std::string(1, 2));
    NetworkManager::processEvents();
    // Counted while the second packet is still queued and so still holds its event record. When it
    // has been handled, the record pool is one larger, while the buffer count must end where it
    // was. A record lost by the throwing handler would break the buffer comparison or the later
    // count.
    const std::size_t buffers = ByteBufferPool::pool().Count();
    const std::size_t records = NetEventPool::pool().Count();
    EXPECT_TRUE(logged("network packet 5 failed: bad body"));
    EXPECT_EQ(log.types.back(), engine::LogType::Exception);
    // The drain of that frame ended; the next frame goes on.
    EXPECT_EQ(packets, (std::vector<std::string>{"1"}));
    NetworkManager::processEvents();
    EXPECT_EQ(packets, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(ByteBufferPool::pool().Count(), buffers);
    EXPECT_EQ(NetEventPool::pool().Count(), records + 1);
}

TEST_F(NetworkManagerTest, PacketsOfAnEarlierConnectionAreDropped) {
    MessageDispatcher::RegisterHandler(Logic2CltProtocol::eSetPos, recorder("p"));
    postRaw("old", current() + 7);
    // The connection number filters data packets only. This loss carries the same stale number as
    // "old", yet it must still raise connectionLost once.
    post(NetworkEvent::Disconnect, current() + 7);
    postRaw("new");
    NetworkManager::processEvents();
    EXPECT_EQ(packets, (std::vector<std::string>{"p:new"}));
    EXPECT_EQ(count("connectionLost"), 1);
    EXPECT_TRUE(logged("drop packet of connection " + std::to_string(current() + 7) + ", current " +
                       std::to_string(current())));
}

// Each handler gets the whole body "xy", so the read position has to return to the body start
// between handlers. Without that, the second handler would find nothing left to read.
TEST_F(NetworkManagerTest, RawHandlersRunLastFirstEachFromTheBodyStart) {
    for (const char* label : {"A", "B", "C"})
        MessageDispatcher::RegisterHandler(Logic2CltProtocol::eSetPos, recorder(label));
    postRaw("xy");
    NetworkManager::processEvents();
    EXPECT_EQ(packets, (std::vector<std::string>{"C:xy", "B:xy", "A:xy"}));

    packets.clear();
    // recorder("B") is called a second time here, so the removal relies on the two handles
    // comparing equal rather than on keeping the first one. The remaining handlers keep their
    // reversed order.
    MessageDispatcher::UnregisterHandler(Logic2CltProtocol::eSetPos, recorder("B"));
    postRaw("z");
    NetworkManager::processEvents();
    EXPECT_EQ(packets, (std::vector<std::string>{"C:z", "A:z"}));
}

// The handler registered last runs first and clears the whole list while that list is being
// walked. A must therefore not run even for the packet in progress, and the second packet finds no
// handler and is reported as an error.
TEST_F(NetworkManagerTest, AHandlerMayUnregisterItselfWhileItRuns) {
    const auto self = MessageDispatcher::MessageHandle::withKey(
        engine::DelegateKey::named(this, "once"), [this](ByteBuffer&) {
            packets.push_back("once");
            MessageDispatcher::UnregisterAllHandlers();
        });
    MessageDispatcher::RegisterHandler(Logic2CltProtocol::eSetPos, recorder("A"));
    MessageDispatcher::RegisterHandler(Logic2CltProtocol::eSetPos, self);
    postRaw("1");
    postRaw("2");
    NetworkManager::processEvents();
    EXPECT_EQ(packets, (std::vector<std::string>{"once"}));
    EXPECT_EQ(log.errors, (std::vector<std::string>{"Dispatch raw packet no protoid:eSetPos"}));
}

TEST_F(NetworkManagerTest, HotFixClaimsAndUnhandledPackets) {
    // Claiming the identifier for the hot-fix comes before the registration, because the claim is
    // checked when a handler registers. The refused handler stays out, so the packet ends up
    // reported as having none.
    ScriptManager::Instance().m_netActionList[static_cast<int>(Logic2CltProtocol::eSetPos)] = true;
    MessageDispatcher::RegisterHandler(Logic2CltProtocol::eSetPos, recorder("p"));
    EXPECT_TRUE(logged("RegisterHandler refused, taken over by the hot-fix: eSetPos"));
    postRaw("1");
    // The bytes 2c 01 read low byte first give 0x012C, which is 300. An identifier without a known
    // name is logged as its number, a known one by name.
    NetworkManager::AddNetEvent(current(), NetworkEvent::RecvData, Gate2CltProtocol::eRawPacket,
                                {0x2C, 0x01});
    NetworkManager::processEvents();
    EXPECT_TRUE(packets.empty());
    EXPECT_EQ(log.errors, (std::vector<std::string>{"Dispatch raw packet no protoid:eSetPos",
                                                    "Dispatch raw packet no protoid:300"}));
}

// An identifier takes two bytes, so neither an empty packet nor a lone 00 may reach a handler;
// each is dropped with an error that states its length.
TEST_F(NetworkManagerTest, PacketsShorterThanTheirIdentifierAreDropped) {
    MessageDispatcher::RegisterHandler(Logic2CltProtocol::eMoveBegin, recorder("zero"));
    for (const Bytes& bytes : {Bytes{}, Bytes{0}})
        NetworkManager::AddNetEvent(current(), NetworkEvent::RecvData, Gate2CltProtocol::eRawPacket,
                                    bytes);
    NetworkManager::processEvents();
    EXPECT_TRUE(packets.empty());
    EXPECT_EQ(log.errors,
              (std::vector<std::string>{"Dispatch packet of 0 bytes has no identifier",
                                        "Dispatch packet of 1 bytes has no identifier"}));
}

// Despite the waiting in the test's name, the packet is not kept for later: it is dropped with a
// log line that gives its identifier, 7.
TEST_F(NetworkManagerTest, ScriptPacketsWithoutHandlerWaitForTheScripts) {
    NetworkManager::AddNetEvent(current(), NetworkEvent::RecvData, Gate2CltProtocol::eLuaPacket,
                                {0x07, 0x00});
    NetworkManager::processEvents();
    EXPECT_TRUE(logged("script packet before the scripts are loaded, dropped: 7"));
}

TEST_F(NetworkManagerTest, AWriterSentWhileDisconnectedIsLostAndPooled) {
    const std::size_t pooled = NetStreamWriterPool::pool().Count();
    auto writer = NetStreamWriterPool::Get(3);
    writer->WriteInt(1);
    NetStreamWriter::SendToRaw(std::move(writer));
    // Get takes a writer from the pool if there is one, and sending gives it back, so the count is
    // unchanged. From an empty pool a new writer is made, and its return leaves one.
    EXPECT_EQ(NetStreamWriterPool::pool().Count(), pooled == 0 ? 1u : pooled);
}

}  // namespace
