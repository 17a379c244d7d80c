/*
 * Runs the Lua remote calls in both directions, with protocols declared by a fixture script.
 * Incoming bodies are decoded and passed to script functions whose traces received() joins into
 * one text; outgoing script calls are read back as frames from a local test gateway. SetUp has to
 * load the script, hand its state to LuaRpc and then register the protocols, in that order.
 * Further tests cover the protocol keys, disposal, table names and the container's growth.
 */
#include <gtest/gtest.h>

#include <luajit-2.1/lua.hpp>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "NetFixture.h"
#include "NetTestSupport.h"
#include "TestGateway.h"
#include "engine/lua/LuaState.h"
#include "net/ArrayContainer.h"
#include "net/CRC32.h"
#include "net/LuaRpc.h"
#include "net/NetworkManager.h"

using nettest::hex;
using nettest::TestGateway;

namespace {

// A file that cannot be opened yields an empty string, not an error.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(RPG_FIXTURES_DIR) + "/lua/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LuaRpcTest : public nettest::NetFixture {
  protected:
    void SetUp() override {
        // The base set-up clears LuaRpc's state pointer and tables, so it must run before they are
        // filled here.
        NetFixture::SetUp();
        lua = std::make_unique<engine::LuaState>();
        lua->doString(readFixture("rpc_protocol.lua"), "=rpc_protocol.lua");
        LuaRpc::SetLuaState(lua.get());
        buildTables(LuaRpc::CltLogicLuaRpc());
    }
    void TearDown() override {
        // The base tear-down detaches LuaRpc from the Lua state first; the state is destroyed only
        // after that.
        NetFixture::TearDown();
        lua.reset();
    }

    // What a script does at start-up, from the declared protocol tables.
    void buildTables(LuaRpc& rpc) {
        lua_State* L = lua->native();
        lua_getglobal(L, "RpcProtocol");
        lua_getfield(L, -1, "packTable");
        rpc.PackTableName(lua_tostring(L, -1));
        // The name read before is still on the stack, so RpcProtocol has moved from -1 to -2.
        lua_getfield(L, -2, "unpackTable");
        rpc.UnPackTableName(lua_tostring(L, -1));
        lua_pop(L, 2);
        for (const char* list : {"pack", "unpack"}) {
            lua_getfield(L, -1, list);
            for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
                lua_rawgeti(L, -1, i);
                // Each push moves the entry one slot down, so -1, -2 and -3 all name the same
                // entry while its id, name and parameter tags are fetched.
                lua_rawgeti(L, -1, 1);
                lua_rawgeti(L, -2, 2);
                lua_rawgeti(L, -3, 3);
                const auto id = static_cast<std::uint16_t>(lua_tointeger(L, -3));
                // Copied into strings, because the Lua text may be collected once it is popped.
                const std::string name = lua_tostring(L, -2);
                const std::string param = lua_tostring(L, -1);
                if (std::string(list) == "pack")
                    rpc.AddPackProtocol(id, name, param);
                else
                    rpc.AddUnPackProtocol(id, name, param);
                // Drops the three fields and the entry, which leaves the list on top for the next
                // round.
                lua_pop(L, 4);
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }

    // The default connection id 9 reappears in the script's traces, as in "login 9 7 ok".
    int unpack(std::uint16_t id, const std::string& bytes, std::uint32_t connId = 9) {
        ByteBuffer body(hex(bytes));
        return LuaRpc::CltLogicLuaRpc().UnPackProtocol(connId, id, body);
    }

    std::string received() {
        lua_State* L = lua->native();
        lua_getglobal(L, "table");
        lua_getfield(L, -1, "concat");
        lua_getglobal(L, "received");
        lua_pushstring(L, "|");
        // The call replaces the function and its two arguments by one result, so two values remain
        // to be popped: the table library and the text.
        lua_call(L, 2, 1);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 2);
        return text;
    }

    void call(const std::string& code) { lua->doString(code); }

    std::unique_ptr<engine::LuaState> lua;
};

TEST_F(LuaRpcTest, UnpackStatusesAndTheirLogLines) {
    const struct {
        std::uint16_t id;
        const char* body;
        int status;
        const char* error;
    } cases[] = {
        {1, "07 00 00 00 02 00 6f 6b", 0, nullptr},
        {99, "", -1, "UnpackRpc Error, protocol[99] index is out of bound"},
        {2, "", -1, "UnpackRpc Error, protocol[2] index is out of bound"},
        {6, "01 00 00 00", -3, nullptr},
        {7, "01 01 00 00 00", -5, "Call RPC S2C.OnBroken error, param T{i index 1"},
        {4, "05 00 00 00", -6, "UnpackRpc Error, call S2C.OnBoom error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The log lives as long as the fixture, so the errors of the previous case are cleared
        // first.
        log.errors.clear();
        lua_State* L = lua->native();
        const int top = lua_gettop(L);
        EXPECT_EQ(unpack(c.id, c.body), c.status);
        // Whatever the status, the call must leave the Lua stack at its old height.
        EXPECT_EQ(lua_gettop(L), top);
        if (c.error)
            EXPECT_EQ(log.errors, (std::vector<std::string>{c.error}));
        else
            EXPECT_TRUE(log.errors.empty());
    }
    // The failing cases left no trace; the one entry comes from the call that returned 0.
    EXPECT_EQ(received(), "login 9 7 ok");
}

TEST_F(LuaRpcTest, AMissingUnpackTableGivesMinusTwo) {
    call("S2C = nil");
    EXPECT_EQ(unpack(1, "07 00 00 00 00 00"), -2);
}

TEST_F(LuaRpcTest, TheFirstPacketResolvesTheFunctionAndLaterOnesKeepIt) {
    EXPECT_EQ(unpack(3, "02 00 01 00 00 00 02 00 00 00"), 0);
    // The function was looked up by the first packet and kept, so replacing it in the table now
    // has no effect on the next one.
    call("S2C.OnBag = function() received[#received + 1] = 'replaced' end");
    EXPECT_EQ(unpack(3, "01 00 03 00 00 00"), 0);
    EXPECT_EQ(received(), "bag 9 1,2|bag 9 3");
}

TEST_F(LuaRpcTest, ScriptPacketsGoToNativeHandlersFirstElseToTheUnpackTable) {
    const std::uint32_t connId = GameConnection::Instance().GetConnId();
    // The body begins with the two-byte protocol id 1, followed by the number 5 and the
    // one-character string "a".
    NetworkManager::AddNetEvent(connId, NetworkEvent::RecvData, Gate2CltProtocol::eLuaPacket,
                                hex("01 00 05 00 00 00 01 00 61"));
    NetworkManager::processEvents();
    EXPECT_EQ(received(), "login " + std::to_string(connId) + " 5 a");

    // With a native handler registered for the id, the packet goes there and the script's list
    // stays unchanged.
    MessageDispatcher::RegisterLuaPacketHandler(Logic2CltRpcMsg::RetUserLogin, recorder("native"));
    NetworkManager::AddNetEvent(connId, NetworkEvent::RecvData, Gate2CltProtocol::eLuaPacket,
                                hex("01 00 06 00 00 00 01 00 62"));
    NetworkManager::processEvents();
    EXPECT_EQ(packets.size(), 1u);
    EXPECT_EQ(received(), "login " + std::to_string(connId) + " 5 a");
}

TEST_F(LuaRpcTest, PackEntriesSendOnlyForTheCurrentConnection) {
    TestGateway gateway;
    GameConnection::Intervals fast;
    fast.pass = std::chrono::milliseconds(1);
    GameConnection::Instance().SetIntervals(fast);
    GameConnection::Instance().Connect("127.0.0.1", gateway.port());
    ASSERT_TRUE(gateway.accept());
    ASSERT_TRUE(waitEvent("loginConnection"));
    gateway.sendKey(0x0F0F);
    // The key has to arrive before the script calls below send anything.
    ASSERT_TRUE(waitEvent("connectionInitKey"));
    const std::string id = std::to_string(GameConnection::Instance().GetConnId());
    const std::string stale = std::to_string(GameConnection::Instance().GetConnId() + 1);

    // A call for another connection id is dropped without an error line.
    call("C2S.Login(" + stale + ", 'old', 1)");
    EXPECT_TRUE(log.errors.empty());
    call("C2S.Login(" + id + ", 'hero', 7, 'ignored')");
    // 'seven' is no number for the i tag, so nothing is sent and the second parameter is named in
    // the error. In the call before, the surplus argument is simply ignored.
    call("C2S.Login(" + id + ", 'hero', 'seven')");
    EXPECT_EQ(
        log.errors,
        (std::vector<std::string>{"LuaRpc serialize error, C2S.Login invalid param Si index 2"}));
    call("C2S.Ping(" + id + ")");

    // The valid login arrives first and the ping next, which shows that neither the stale nor the
    // invalid call put a frame between them.
    auto login = gateway.readDataFrame();
    ASSERT_TRUE(login);
    EXPECT_EQ(login->type, Clt2GateProtocol::eLuaPacket);
    EXPECT_TRUE(login->checkOk);
    EXPECT_EQ(nettest::hexOf(login->payload), "01 00 04 00 68 65 72 6f 07 00 00 00");
    auto ping = gateway.readDataFrame();
    ASSERT_TRUE(ping);
    EXPECT_EQ(nettest::hexOf(ping->payload), "02 00");
}

TEST_F(LuaRpcTest, KeysHashNamesAndTagsInIdentifierOrder) {
    EXPECT_EQ(CRC32::hash(0, "abc"), 0x352441C2u);
    // The first argument is the running checksum, so hashing in pieces gives the same result as
    // hashing at once, and empty text returns it unchanged.
    EXPECT_EQ(CRC32::hash(CRC32::hash(0, "ab"), "c"), 0x352441C2u);
    EXPECT_EQ(CRC32::hash(0x1234, ""), 0x1234u);
    LuaRpc& rpc = LuaRpc::CltLogicLuaRpc();
    // The key is one hash over names and tags joined without separators, so swapping two
    // identifiers or altering a tag changes the hashed text.
    EXPECT_EQ(rpc.GetPackKey(), CRC32::hash(0, "LoginSiPingMovehhT{i}"));
    EXPECT_EQ(rpc.GetUnpackKey(), CRC32::hash(0, "OnLoginiSOnBagT{i}OnBoomiOnMissingiOnBrokenT{i"));
    EXPECT_EQ(LuaRpc::GetKey(LuaRpc::ProtocolList{}), 0u);
}

TEST_F(LuaRpcTest, DisposeForgetsTheTablesAndTheNextUseStartsFresh) {
    LuaRpc::CltLogicLuaRpc().Dispose();
    // Asked before the next access, because CltLogicLuaRpc() creates a new object on demand. That
    // object knows no protocols, so its key is 0 and id 1 is out of bound.
    EXPECT_FALSE(LuaRpc::IsInitCltLogicLuaRpc());
    EXPECT_EQ(LuaRpc::CltLogicLuaRpc().GetUnpackKey(), 0u);
    EXPECT_EQ(unpack(1, "07 00 00 00 00 00"), -1);
}

TEST_F(LuaRpcTest, ATableNameTakenByAnotherValueIsRefused) {
    call("Taken = 5");
    EXPECT_THROW(LuaRpc::CltLogicLuaRpc().PackTableName("Taken"), std::invalid_argument);
    // A name not yet in use becomes a new global table.
    LuaRpc::CltLogicLuaRpc().PackTableName("Fresh");
    call("assert(type(Fresh) == 'table')");
}

TEST(ArrayContainerTest, GrowthAndCount) {
    const struct {
        std::uint32_t index;
        std::uint32_t capacity;
    } cases[] = {{0, 2}, {3, 8}, {14, 30}, {15, 24}, {20, 31}, {40, 61}};
    for (const auto& c : cases) {
        ArrayContainer<int> container;
        container.Set(c.index, 5);
        EXPECT_EQ(container.Capacity(), c.capacity) << c.index;
        EXPECT_EQ(container.Count, c.index + 1) << c.index;
        EXPECT_EQ(*container.Get(c.index), 5);
        // Count, not capacity, bounds the reads: after Set(0) there is room for two, yet Get(1) is
        // null.
        EXPECT_EQ(container.Get(c.index + 1), nullptr);
    }
    ArrayContainer<int> container;
    container.Set(1, 7);
    // Append writes at Count, which is 2 after Set(1), and Clear() later empties the container but
    // keeps its capacity of 4.
    container.Append(8);
    EXPECT_EQ(*container.Get(2), 8);
    container.Clear();
    EXPECT_EQ(container.Count, 0u);
    EXPECT_EQ(container.Capacity(), 4u);
    EXPECT_EQ(container.Get(1), nullptr);
}

}  // namespace
