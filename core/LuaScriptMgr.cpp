/*
 * Owns one script state and the pump that runs it each frame. The constructor binds the native
 * classes and gives the state to the network codec; StartLua adds the pump, and until then the
 * three update methods do nothing. Calls and files go straight to the engine state and yield an
 * empty answer once it is closed.
 */
#include "core/LuaScriptMgr.h"

#include <luajit-2.1/lua.hpp>

#include "engine/core/Log.h"
#include "net/LuaRpc.h"
#include "resources/LoadManager.h"
#include "script/LuaBinder.h"

LuaScriptMgr::LuaScriptMgr() : lua_(std::make_unique<LuaState>()) {
    LuaBinder::Bind(lua_->engine().binder());
    LuaRpc::SetLuaState(&lua_->engine());
}

std::optional<engine::Value::Array> LuaScriptMgr::CallFunction(std::string_view name,
                                                               const engine::Value::Array& args) {
    if (!isOpen()) return std::nullopt;
    return lua_->engine().call(name, args);
}

engine::Value::Array LuaScriptMgr::DoFile(std::string_view name) {
    if (!isOpen()) return {};
    return lua_->engine().doFile(name);
}

void LuaScriptMgr::StartLua() {
    engine::Log::info("luaScriptMgr start");
    // A second call keeps the running pump.
    if (isOpen() && !loop_) loop_ = std::make_unique<engine::LuaPump>(lua_->engine());
}

void LuaScriptMgr::Close() {
    // The pump and the codec both refer to the state, so they let go before it is freed. A later
    // call, such as OnDestroy after an explicit Close, stops at the check below.
    loop_.reset();
    if (!lua_) return;
    if (LuaRpc::IsInitCltLogicLuaRpc()) LuaRpc::CltLogicLuaRpc().Dispose();
    LuaRpc::SetLuaState(nullptr);
    lua_.reset();
}

void LuaScriptMgr::LuaGC() {
    if (isOpen()) lua_->engine().collectGarbage();
}

void LuaScriptMgr::StartMain() {
    DoFile("init.lua");
    if (isOpen()) lua_->engine().doString("app.run(app)", "=StartMain");
}

void LuaScriptMgr::CreateInstance(std::int32_t id, const std::string& name,
                                  const engine::Value& table) {
    CallFunction("app.createInstance", {engine::Value(id), engine::Value(name), table});
}

int LuaScriptMgr::ThrowLuaException(lua_State* L) {
    // lua_tostring gives null for a value that is neither string nor number, such as a table, so
    // that case also gets the default text.
    const char* text = lua_gettop(L) > 0 ? lua_tostring(L, -1) : nullptr;
    lua_pushstring(L, text ? text : "Unknown Lua Error");
    return engine::luaRaise(L);
}

void LuaScriptMgr::OnLuaPackLoaded(const engine::Bytes* bytes) {
    LuaState::OnLuaPackLoaded(bytes, true, {});
    StartLua();
}

void LuaScriptMgr::loadLuaConfigComplete(LoadRequest& request, const std::any&) {
    auto& loader = LoadManager::getInstance();
    auto result = loader.getResource(request, "Lua");
    // Copied, so that the result can go back to the loader before the pack is unpacked.
    const std::optional<engine::Bytes> bytes =
        result && result->byteArr ? std::optional<engine::Bytes>(*result->byteArr) : std::nullopt;
    if (result) loader.returnResource(result, "Lua");
    OnLuaPackLoaded(bytes ? &*bytes : nullptr);
}

void LuaScriptMgr::Update() {
    if (loop_) loop_->update();
}

void LuaScriptMgr::LateUpdate() {
    if (loop_) loop_->lateUpdate();
}

void LuaScriptMgr::FixedUpdate() {
    if (loop_) loop_->fixedUpdate();
}
