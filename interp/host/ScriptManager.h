#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "interp/runtime/IKestrum_Logger.h"

struct lua_State;
class HostObject;
class IMethod;
class Kestrum_Environment;
class LoadRequest;
class MethodParamList;
class ThreadContext;

// The hot-fix host: the only way native code reaches hot-fix code. Every call-in point answers
// "nothing handled" until an assembly is loaded (m_context set). Main thread only.
class ScriptManager {
  public:
    using LoadCompleteCallBack = std::function<void()>;

    // The engine's log at the interpreter's three levels.
    class Logger : public IKestrum_Logger {
      public:
        void Log(const std::string& str) override;
        void Log_Warning(const std::string& str) override;
        void Log_Error(const std::string& str) override;
    };

    static ScriptManager& Instance();
    // Puts another host in place of the one made on first use (tests stand in a hot-fix with it);
    // null drops it, so that the next Instance() makes a fresh one.
    static void Install(std::unique_ptr<ScriptManager> host);

    ScriptManager();
    virtual ~ScriptManager();
    ScriptManager(const ScriptManager&) = delete;
    ScriptManager& operator=(const ScriptManager&) = delete;

    bool Inited() const { return m_context != nullptr; }
    Kestrum_Environment* enviroment() const { return env.get(); }
    ThreadContext* context() const { return m_context.get(); }

    // Loads "hotfix" and "hotfixpdb" (local bytes or the loader); the callback runs once the
    // load has ended either way. Once loaded, it only runs the callback.
    void Start(LoadCompleteCallBack callBack);
    // Digests checked against the file lists, then the module, the context and the refused ids.
    void loadAllComplete(const std::vector<std::uint8_t>& dllBytes,
                         const std::vector<std::uint8_t>& pdbBytes);

    virtual void RegisterLuaWrap(lua_State* L);
    virtual void RegisterNetHandler();
    // The method's text; none when it returned null, "" when nothing answered or it failed.
    virtual std::optional<std::string> CallForLua(const std::string& className,
                                                  const std::string& methodName,
                                                  const std::string& param);
    // True when the hot-fix code handled the operation and the caller skips its own.
    virtual bool HackSdkFunction(const std::string& functionName);
    virtual void HackGameEventFunction(const std::string& eventName);

    // Whether a handler registration for the id is refused: the hot-fix code takes the id over
    // and the registration does not come from the hot-fix code itself.
    bool RefusesNativeHandler(std::int32_t protoId) const;

    // Protocol ids the hot-fix code takes over (the value is always true).
    std::unordered_map<std::int32_t, bool> m_netActionList;

  private:
    void beginLoad();
    void onLoadDllFile(LoadRequest& request, const std::any& customParam);
    void onLoadPdbFile(LoadRequest& request, const std::any& customParam);
    void loadDllFailed(LoadRequest& request);
    // Keeps the loaded bytes and loads once both files are there.
    void keepLoaded(LoadRequest& request, std::optional<std::vector<std::uint8_t>>& into);
    void loadWhenBoth();
    bool digestsMatch(const std::vector<std::uint8_t>& dllBytes,
                      const std::vector<std::uint8_t>& pdbBytes) const;
    void readReplacedNetActions();
    // The stored callback, once; it stays stored after a load.
    void runCallBack(bool keep);
    // A static method of an entry class: a missing class fails, a missing method is null.
    std::shared_ptr<IMethod> staticMethod(const std::string& className,
                                          const std::string& methodName,
                                          const MethodParamList& params) const;
    // On the host's context; calling no method is a null-reference failure.
    HostObject callStatic(const std::shared_ptr<IMethod>& method,
                          std::span<const HostObject> args) const;
    // Runs a call-in inside the host's error handling: the failure and the dump go to the log,
    // the frames it left are dropped; rethrow raises it again afterwards.
    bool guarded(const std::function<void()>& call, bool rethrow, bool dumpAsError);

    std::unique_ptr<Logger> logger_;
    std::unique_ptr<Kestrum_Environment> env;
    // The main thread's interpreter context; set by a successful load.
    std::unique_ptr<ThreadContext> m_context;
    std::optional<std::vector<std::uint8_t>> dll;
    std::optional<std::vector<std::uint8_t>> pdb;
    LoadCompleteCallBack m_loadCompleteCallBack;

    static inline std::unique_ptr<ScriptManager> m_instance;
};
