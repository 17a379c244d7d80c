#include "core/LuaScriptMgr.h"

#include "engine/core/Log.h"
#include "net/LuaRpc.h"

LuaScriptMgr::LuaScriptMgr() : lua_(std::make_unique<LuaState>()) {
    if (bindClasses) bindClasses(lua_->engine().binder());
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
    if (isOpen() && !loop_) loop_ = std::make_unique<engine::LuaPump>(lua_->engine());
}

void LuaScriptMgr::Close() {
    loop_.reset();
    if (!lua_) return;
    if (LuaRpc::IsInitCltLogicLuaRpc()) LuaRpc::CltLogicLuaRpc().Dispose();
    LuaRpc::SetLuaState(nullptr);
    lua_.reset();
}

void LuaScriptMgr::LuaGC() {
    if (isOpen()) lua_->engine().collectGarbage();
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
