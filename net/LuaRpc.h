#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/ArrayContainer.h"
#include "net/ByteBuffer.h"
#include "net/LuaRpcProtocol.h"

struct lua_State;
namespace engine {
class LuaState;
}

// The script remote-procedure tables: pack entries placed in a global Lua table turn script
// calls into script packets; received script packets are decoded against the unpack table and
// call the Lua function of the same name. Main thread only.
class LuaRpc {
  public:
    using ProtocolList = ArrayContainer<std::unique_ptr<LuaRpcProtocol>>;

    // The loaded script machine, handed over by the script host (none: scripts not loaded).
    static void SetLuaState(engine::LuaState* state);
    static bool IsLuaLoaded();

    // Created on first use, over the machine handed over last.
    static LuaRpc& CltLogicLuaRpc();
    static bool IsInitCltLogicLuaRpc();
    // Empties both lists, drops the state and forgets the singleton.
    void Dispose();

    const std::string& PackTableName() const { return m_strPackTableName; }
    void PackTableName(const std::string& name);
    const std::string& UnPackTableName() const { return m_strUnPackTableName; }
    void UnPackTableName(const std::string& name);

    void AddPackProtocol(std::uint16_t id, const std::string& name, const std::string& param);
    void AddUnPackProtocol(std::uint16_t id, const std::string& name, const std::string& param);
    // 0, or -1 to -6 (see the log lines); buffer is read from just after the identifier.
    int UnPackProtocol(std::uint32_t connId, std::uint16_t funId, ByteBuffer& buffer);

    std::uint32_t GetPackKey() const { return GetKey(m_vecPackProtocols); }
    std::uint32_t GetUnpackKey() const { return GetKey(m_vecUnPackProtocols); }
    static std::uint32_t GetKey(const ProtocolList& list);

    explicit LuaRpc(engine::LuaState* state);
    ~LuaRpc();
    LuaRpc(const LuaRpc&) = delete;
    LuaRpc& operator=(const LuaRpc&) = delete;

  private:
    static int PackProtocol(lua_State* L);
    static int ErrorHandler(lua_State* L);
    lua_State* native() const;
    void ensureGlobalTable(const std::string& name) const;
    void releaseRefs(ProtocolList& list) const;
    int resolve(LuaRpcProtocol& protocol) const;

    static inline ByteBuffer sendByteBuffer;

    engine::LuaState* state;
    ProtocolList m_vecPackProtocols;
    ProtocolList m_vecUnPackProtocols;
    std::string m_strPackTableName;
    std::string m_strUnPackTableName;
};
