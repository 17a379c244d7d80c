/*
 * Bridges Lua scripts and the gateway connection in both directions. For sending, AddPackProtocol
 * puts a closure into a global Lua table, and calling it writes the parameters into a buffer that
 * goes to GameConnection. For receiving, UnPackProtocol finds the protocol by number, decodes the
 * body onto the Lua stack and calls the script function of that name. A parameter string of
 * one-character tags steers both. The state has to be set before the singleton is first used, and
 * the table names before protocols are added or received.
 */
#include "net/LuaRpc.h"

#include <luajit-2.1/lua.hpp>

#include <stdexcept>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/lua/LuaState.h"
#include "net/CRC32.h"
#include "net/Clt2GateProtocol.h"
#include "net/GameConnection.h"
#include "net/LuaRpcDeserialize.h"
#include "net/LuaRpcSerialize.h"

namespace {

engine::LuaState*& loadedState() {
    static engine::LuaState* state = nullptr;
    return state;
}

std::unique_ptr<LuaRpc>& singleton() {
    static std::unique_ptr<LuaRpc> instance;
    return instance;
}

class StackRestore {
  public:
    explicit StackRestore(lua_State* L) : L(L), top(lua_gettop(L)) {}
    ~StackRestore() { lua_settop(L, top); }

  private:
    lua_State* L;
    int top;
};

std::string_view upvalueText(lua_State* L, int index) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L, lua_upvalueindex(index), &length);
    return {text, length};
}

std::string qualified(std::string_view table, std::string_view name) {
    return std::string(table) + "." + std::string(name);
}

}  // namespace

void LuaRpc::SetLuaState(engine::LuaState* state) {
    loadedState() = state;
}

bool LuaRpc::IsLuaLoaded() {
    return loadedState() && loadedState()->isOpen();
}

LuaRpc& LuaRpc::CltLogicLuaRpc() {
    auto& instance = singleton();
    if (!instance) instance = std::make_unique<LuaRpc>(loadedState());
    return *instance;
}

bool LuaRpc::IsInitCltLogicLuaRpc() {
    return singleton() != nullptr;
}

LuaRpc::LuaRpc(engine::LuaState* state) : state(state) {}

LuaRpc::~LuaRpc() {
    releaseRefs(m_vecUnPackProtocols);
}

void LuaRpc::Dispose() {
    // References go first, because releaseRefs needs the state that is cleared below; emptying the
    // list then keeps the destructor from releasing them again.
    releaseRefs(m_vecUnPackProtocols);
    m_vecPackProtocols.Clear();
    m_vecUnPackProtocols.Clear();
    state = nullptr;
    // Last: this destroys the instance.
    if (singleton().get() == this) singleton().reset();
}

lua_State* LuaRpc::native() const {
    return state && state->isOpen() ? state->native() : nullptr;
}

void LuaRpc::PackTableName(const std::string& name) {
    m_strPackTableName = name;
    ensureGlobalTable(name);
}

void LuaRpc::UnPackTableName(const std::string& name) {
    m_strUnPackTableName = name;
    ensureGlobalTable(name);
}

void LuaRpc::ensureGlobalTable(const std::string& name) const {
    lua_State* L = native();
    if (!L) return;
    StackRestore restore(L);
    lua_getglobal(L, name.c_str());
    if (lua_istable(L, -1)) return;
    // Just a missing global is created; an existing table keeps its script functions, and another
    // type is refused rather than overwritten.
    if (!lua_isnil(L, -1))
        throw std::invalid_argument("global " + name + " is " + luaL_typename(L, -1) +
                                    ", table expected");
    lua_newtable(L);
    lua_setglobal(L, name.c_str());
}

void LuaRpc::AddPackProtocol(std::uint16_t id, const std::string& name, const std::string& param) {
    m_vecPackProtocols.Set(id, std::make_unique<LuaRpcProtocol>(name, param));
    lua_State* L = native();
    if (!L) return;
    StackRestore restore(L);
    lua_getglobal(L, m_strPackTableName.c_str());
    if (!lua_istable(L, -1)) {
        engine::Log::error("AddPackProtocol " + name + ": no pack table named '" +
                           m_strPackTableName + "'");
        return;
    }
    // The key goes under the four upvalues; once the closure has taken those, the stack holds
    // table, key, closure, so the table is at -3. PackProtocol reads the upvalues by position, so
    // this order must match it.
    lua_pushstring(L, name.c_str());
    lua_pushlstring(L, m_strPackTableName.data(), m_strPackTableName.size());
    lua_pushinteger(L, id);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushlstring(L, param.data(), param.size());
    lua_pushcclosure(L, &LuaRpc::PackProtocol, 4);
    lua_rawset(L, -3);
}

void LuaRpc::AddUnPackProtocol(std::uint16_t id, const std::string& name,
                               const std::string& param) {
    if (std::unique_ptr<LuaRpcProtocol>* old = m_vecUnPackProtocols.Get(id); old && *old) {
        if (lua_State* L = native()) luaL_unref(L, LUA_REGISTRYINDEX, (*old)->FuncID());
    }
    m_vecUnPackProtocols.Set(id, std::make_unique<LuaRpcProtocol>(name, param));
}

// Called from Lua with the connection identifier first and the parameters after it.
int LuaRpc::PackProtocol(lua_State* L) {
    const int top = lua_gettop(L);
    const std::string_view table = upvalueText(L, 1);
    const auto funcId = static_cast<std::uint16_t>(lua_tointeger(L, lua_upvalueindex(2)));
    const std::string_view name = upvalueText(L, 3);
    const std::string_view param = upvalueText(L, 4);
    // The same buffer serves each call and SendMessage scrambles it in place, so writing has to
    // start from empty.
    sendByteBuffer.Reset();
    sendByteBuffer.WriteUShort(funcId);
    const auto connId = static_cast<std::uint32_t>(static_cast<std::int64_t>(lua_tonumber(L, 1)));
    // A script still holding the number of an earlier connection sends nothing, so its data cannot
    // end up on the new one.
    if (connId != GameConnection::Instance().GetConnId()) return 0;
    int code = 0;
    // Lua argument 1 is the connection number, so values start at 2: two plain tags read arguments
    // 2 and 3.
    for (int tag = 0, stack = 2; tag < static_cast<int>(param.size()) && code == 0; ++tag) {
        // Decided before the call: a group leaves tag on its own closing brace.
        const bool takesValue = param[tag] != '}';
        code = LuaRpcSerialize::SerializePack(L, param[tag], sendByteBuffer, param, tag, stack);
        if (takesValue) ++stack;
    }
    lua_settop(L, top);
    if (code != 0) {
        engine::Log::error("LuaRpc serialize error, " + qualified(table, name) + " invalid param " +
                           std::string(param) + " index " + std::to_string(code));
        return 0;
    }
    GameConnection::Instance().SendMessage(sendByteBuffer, Clt2GateProtocol::eLuaPacket);
    return 0;
}

int LuaRpc::ErrorHandler(lua_State* L) {
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

// Returns 0 on success, -1 for an unknown number, -2 without a Lua state or global table, -3 if
// that global is no table or lacks the function, -4 for a reference that holds no function, -5 for
// a body that does not decode and -6 if the script fails.
int LuaRpc::UnPackProtocol(std::uint32_t connId, std::uint16_t funId, ByteBuffer& buffer) {
    std::unique_ptr<LuaRpcProtocol>* slot = m_vecUnPackProtocols.Get(funId);
    if (!slot || !*slot) {
        engine::Log::error("UnpackRpc Error, protocol[" + std::to_string(funId) +
                           "] index is out of bound");
        return -1;
    }
    lua_State* L = native();
    if (!L) return -2;
    StackRestore restore(L);
    LuaRpcProtocol& protocol = **slot;
    const std::string& param = protocol.ParamInfo;
    lua_checkstack(L, static_cast<int>(param.size()) + 8);
    // Looked up at first use, so scripts may define the function after registration; replacing it
    // later in the table has no effect on the stored reference.
    if (protocol.FuncID() == -1) {
        if (const int status = resolve(protocol); status != 0) return status;
    }
    // The handler sits below the function, because lua_pcall removes the function and its
    // arguments but needs the handler at a fixed index.
    lua_pushcfunction(L, &LuaRpc::ErrorHandler);
    const int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, protocol.FuncID());
    if (!lua_isfunction(L, -1)) {
        engine::Log::error("UnpackRpc Error, can not find the ref of " +
                           qualified(m_strUnPackTableName, protocol.Name));
        return -4;
    }
    lua_pushnumber(L, connId);
    int args = 1;
    for (int tag = 0; tag < static_cast<int>(param.size()); ++tag) {
        const bool pushesValue = param[tag] != '}';
        if (const int code = LuaRpcDeserialize::DeserializePack(L, param[tag], buffer, param, tag);
            code != 0) {
            engine::Log::error("Call RPC " + qualified(m_strUnPackTableName, protocol.Name) +
                               " error, param " + param + " index " + std::to_string(code));
            return -5;
        }
        if (pushesValue) ++args;
    }
    if (lua_pcall(L, args, 0, handler) != 0) {
        engine::Log::error("UnpackRpc Error, call " +
                           qualified(m_strUnPackTableName, protocol.Name) + " error");
        return -6;
    }
    return 0;
}

// Leaves nothing on the stack; the reference keeps the function found at first use.
int LuaRpc::resolve(LuaRpcProtocol& protocol) const {
    lua_State* L = native();
    const int top = lua_gettop(L);
    lua_getglobal(L, m_strUnPackTableName.c_str());
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -2;
    }
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    lua_pushlstring(L, protocol.Name.data(), protocol.Name.size());
    // A raw lookup skips metatables, so the function must be in the table itself.
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    protocol.FuncID(luaL_ref(L, LUA_REGISTRYINDEX));
    lua_settop(L, top);
    return 0;
}

void LuaRpc::releaseRefs(ProtocolList& list) const {
    lua_State* L = native();
    if (!L) return;
    // The stored numbers are not reset, so the caller must clear or destroy the list before these
    // entries are used again.
    for (std::uint32_t i = 0; i < list.Count; ++i) {
        const std::unique_ptr<LuaRpcProtocol>* slot = list.Get(i);
        if (*slot && (*slot)->FuncID() != -1) luaL_unref(L, LUA_REGISTRYINDEX, (*slot)->FuncID());
    }
}

std::uint32_t LuaRpc::GetKey(const ProtocolList& list) {
    std::uint32_t key = 0;
    // Entries are hashed in id order, whatever the order of registration, with gaps skipped: ids 1
    // and 3 give the same key as 1 and 2 with the same texts. An empty list gives 0.
    for (std::uint32_t i = 0; i < list.Count; ++i) {
        const std::unique_ptr<LuaRpcProtocol>* slot = list.Get(i);
        if (!*slot) continue;
        key = CRC32::hash(key, (*slot)->Name);
        key = CRC32::hash(key, (*slot)->ParamInfo);
    }
    return key;
}
