#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/lua/LuaFunction.h"
#include "engine/lua/LuaScriptError.h"
#include "engine/lua/LuaStateCore.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Value.h"

struct lua_State;

namespace engine {

class LuaBinder;

// Pushes "where: message" for a native failure; raises the error on the top of the stack.
void luaPushNativeError(lua_State* L, const std::string& message);
int luaRaise(lua_State* L);

// A lua_CFunction running Body: a C++ exception it throws becomes a Lua error, raised only once
// every C++ object of the call is gone, so no exception crosses the virtual machine's frames.
// Body returns its result count, or -1 to raise the value it left on the top of the stack; it
// must not raise Lua errors itself.
template <int (*Body)(lua_State*)>
int luaGuardedFunction(lua_State* L) {
    {
        bool failed = false;
        std::string message;
        try {
            int results = Body(L);
            if (results >= 0) return results;
        } catch (const std::exception& e) {
            failed = true;
            message = e.what();
        } catch (...) {
            failed = true;
            message = "unknown native exception";
        }
        if (failed) luaPushNativeError(L, message);
    }
    return luaRaise(L);
}

// One script virtual machine: standard libraries, LuaJIT's bit, lpeg, cjson, cjson.safe and
// protobuf_c loaded; scripts read from an in-memory map of file names to bytes; the class
// binder over the reflection registry; the frame events and routines of the per-frame pump.
class LuaState {
  public:
    using FileReader = std::function<std::optional<std::string>(const std::string& name)>;

    explicit LuaState(const TypeRegistry& registry = TypeRegistry::global());
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    // Closes the machine; handles and callbacks that outlive it fall silent.
    void close();
    bool isOpen() const { return core_->lua != nullptr; }
    lua_State* native() const { return core_->lua; }
    LuaBinder& binder() { return *binder_; }
    const std::shared_ptr<LuaStateCore>& core() const { return core_; }

    // Script files: names as stored ("core.lua", "View/Main.lua"). A name without an extension
    // is looked up with ".lua" appended, and "//" reads as "/".
    void setFiles(std::unordered_map<std::string, std::string> files);
    void setFile(std::string name, std::string bytes);
    // Asked for a file the map does not hold (the host's own road to the disk).
    void setFallbackReader(FileReader reader);
    std::optional<std::string> readFile(std::string_view name) const;
    static std::string normaliseFileName(std::string_view name);

    // Runs a script file (through the file reader) and returns its results.
    std::vector<Value> doFile(std::string_view name);
    std::vector<Value> doString(std::string_view code, std::string_view chunkName = "=string");

    // Calls a global function by dotted name ("ActorFunc.GetConf"), protected, with all its
    // results; nullopt (and a log line) when the name is not a function.
    std::optional<std::vector<Value>> call(std::string_view name, std::span<const Value> args = {});
    bool hasFunction(std::string_view name);
    std::optional<LuaFunction> function(std::string_view name);

    void push(const Value& value);
    Value toValue(int index);

    // Byte strings: a script string is raw bytes in both directions.
    static void pushBytes(lua_State* L, std::span<const std::uint8_t> bytes);
    static std::optional<std::vector<std::uint8_t>> toBytes(lua_State* L, int index);

    void collectGarbage();

    // Calls the function under `nargs` arguments on the stack; pops them and returns the
    // results, or throws LuaScriptError with the script's message and traceback.
    static std::vector<Value> protectedCall(LuaStateCore& core, int nargs);

    // The per-frame pump's entry (see LuaPump).
    const LuaFunction& pumpFunction() const { return pump_; }

  private:
    void openModules();
    void installFileLoading();
    void installFrameScripts();
    // Leaves the value named by a dotted path on the stack.
    void pushByPath(std::string_view name);
    std::vector<Value> loadAndRun(std::string_view bytes, const std::string& chunkName);

    std::shared_ptr<LuaStateCore> core_;
    std::unique_ptr<LuaBinder> binder_;
    std::unordered_map<std::string, std::string> files_;
    FileReader fallback_;
    LuaFunction pump_;
};

}  // namespace engine
