#include "interp/ScriptManager.h"

#include "interp/ThreadContext.h"

ScriptManager& ScriptManager::Instance() {
    if (!m_instance) m_instance = std::make_unique<ScriptManager>();
    return *m_instance;
}

void ScriptManager::Install(std::unique_ptr<ScriptManager> host) {
    m_instance = std::move(host);
}

ScriptManager::ScriptManager() = default;
ScriptManager::~ScriptManager() = default;

// Without a loaded assembly there is nobody to hand the call to; the loaded host answers
// through the assembly's entry classes.
void ScriptManager::RegisterLuaWrap(lua_State*) {}

void ScriptManager::RegisterNetHandler() {}

std::string ScriptManager::CallForLua(const std::string&, const std::string&, const std::string&) {
    return {};
}

bool ScriptManager::HackSdkFunction(const std::string&) {
    return false;
}

void ScriptManager::HackGameEventFunction(const std::string&) {}
