#include <string>

#include "engine/lua/LuaState.h"
#include "fuzz/FuzzInput.h"
#include "net/ByteBuffer.h"
#include "net/LuaRpc.h"
#include "net/MessageDispatcher.h"

namespace {

// Server-to-client script calls of every parameter shape, each answered by an empty function.
constexpr const char* kParamLists[] = {"i",  "bBsS", "T{i}", "T{iS}",      "t{T{h}}",
                                       "pP", "DFf",  "chil", "T{T{T{b}}}", "S"};

struct ScriptHost {
    engine::LuaState lua;
    ScriptHost() {
        std::string script = "S2C = {}\n";
        LuaRpc::SetLuaState(&lua);
        LuaRpc& rpc = LuaRpc::CltLogicLuaRpc();
        rpc.UnPackTableName("S2C");
        std::uint16_t id = 1;
        for (const char* params : kParamLists) {
            const std::string name = "On" + std::to_string(id);
            script += "function S2C." + name + "(...) end\n";
            rpc.AddUnPackProtocol(id++, name, params);
        }
        lua.doString(script, "=fuzz");
    }
    // The decoder's tables hold references into this state: let them go first.
    ~ScriptHost() { LuaRpc::CltLogicLuaRpc().Dispose(); }
};

}  // namespace

// A received body, raw or script (by the first byte), through the dispatcher and the script
// call decoder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScriptHost host;
    if (size == 0) return 0;
    return fuzz::refusedCleanly([&] {
        const auto type = data[0] & 1 ? Gate2CltProtocol::eLuaPacket : Gate2CltProtocol::eRawPacket;
        ByteBuffer buffer(fuzz::bytes(data + 1, size - 1));
        MessageDispatcher::Dispatch(9, type, buffer);
        // Buffers handed to the script go back to their pool once it lets them go.
        host.lua.collectGarbage();
    });
}
