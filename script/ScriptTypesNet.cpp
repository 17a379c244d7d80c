/*
 * Exposes the Lua RPC codec class and the game server connection to scripts through one entry
 * point, declareNet. Both classes offer their shared object as a property backed by a captureless
 * lambda, so registration passes a function and not an object.
 */
#include "net/GameConnection.h"
#include "net/LuaRpc.h"
#include "script/ScriptTypes.h"

namespace ScriptTypes {

void declareNet(engine::TypeRegistry& r) {
    // PackTableName and UnPackTableName each name both a getter and a setter in C++. The overload
    // casts select one signature apiece, since a bare member pointer to an overloaded name would
    // be ambiguous.
    r.declare<LuaRpc>("LuaRpc")
        .method("IsLuaLoaded", &LuaRpc::IsLuaLoaded)
        .property(
            "CltLogicLuaRpc", +[] { return held(LuaRpc::CltLogicLuaRpc()); })
        .method("IsInitCltLogicLuaRpc", &LuaRpc::IsInitCltLogicLuaRpc)
        .method("Dispose", &LuaRpc::Dispose)
        .property("PackTableName", overload<const std::string&() const>(&LuaRpc::PackTableName),
                  overload<void(const std::string&)>(&LuaRpc::PackTableName))
        .property("UnPackTableName", overload<const std::string&() const>(&LuaRpc::UnPackTableName),
                  overload<void(const std::string&)>(&LuaRpc::UnPackTableName))
        .method("AddPackProtocol", &LuaRpc::AddPackProtocol)
        .method("AddUnPackProtocol", &LuaRpc::AddUnPackProtocol)
        .method("UnPackProtocol", &LuaRpc::UnPackProtocol)
        .method("GetPackKey", &LuaRpc::GetPackKey)
        .method("GetUnpackKey", &LuaRpc::GetUnpackKey);
    using G = GameConnection;
    // The four limits and intervals are handed over as values, whereas Instance goes through a
    // function; the plus sign turns the lambda into a plain function pointer.
    r.declare<GameConnection>("GameConnection")
        .constant("MAX_RECV_COUNT", G::MAX_RECV_COUNT)
        .constant("MAX_RECVS_PER_PASS", G::MAX_RECVS_PER_PASS)
        .constant("PING_INTERVAL", G::PING_INTERVAL)
        .constant("PING_TIMEOUT", G::PING_TIMEOUT)
        .property(
            "Instance", +[] { return held(G::Instance()); })
        .method("GetConnId", &G::GetConnId)
        .method("Connect", &G::Connect)
        .method("Start", &G::Start)
        .method("Stop", &G::Stop)
        .method("Disconnect", &G::Disconnect)
        .method("SendMessage", &G::SendMessage);
}

}  // namespace ScriptTypes
