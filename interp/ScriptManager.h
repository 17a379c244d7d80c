#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct lua_State;
class ThreadContext;

// The hot-fix host: the only way native code reaches hot-fix code. Every call-in point answers
// "nothing handled" until an assembly is loaded (m_context set). Main thread only.
class ScriptManager {
  public:
    static ScriptManager& Instance();
    // Puts another host in place of the one made on first use (tests stand in a hot-fix with it);
    // null drops it, so that the next Instance() makes a fresh one.
    static void Install(std::unique_ptr<ScriptManager> host);

    ScriptManager();
    virtual ~ScriptManager();
    ScriptManager(const ScriptManager&) = delete;
    ScriptManager& operator=(const ScriptManager&) = delete;

    bool Inited() const { return m_context != nullptr; }

    virtual void RegisterLuaWrap(lua_State* L);
    virtual void RegisterNetHandler();
    virtual std::string CallForLua(const std::string& className, const std::string& methodName,
                                   const std::string& param);
    // True when the hot-fix code handled the operation and the caller skips its own.
    virtual bool HackSdkFunction(const std::string& functionName);
    virtual void HackGameEventFunction(const std::string& eventName);

    // Protocol ids the hot-fix code takes over (the value is always true).
    std::map<std::int32_t, bool> m_netActionList;

  protected:
    // The main thread's interpreter context; set by a successful load.
    std::unique_ptr<ThreadContext> m_context;

  private:
    static inline std::unique_ptr<ScriptManager> m_instance;
};
