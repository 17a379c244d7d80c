/*
 * Runs a LuaJIT machine for native code, converting values through the binder and reporting script
 * failures as LuaScriptError. Construction opens the libraries, records the object's address in
 * the registry, creates the binder, then adds the modules and the require searcher and runs the
 * base script, whose result becomes the pump. Script files wanted by doFile, require or the base
 * script are found by readFile, first in the file map and then through the fallback reader. Native
 * calls push a function and its arguments and end in protectedCall, which restores the stack
 * height.
 */
#include "engine/lua/LuaState.h"

#include <luajit-2.1/lua.hpp>

#include <cstring>

#include "engine/core/Log.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaFrameScript.h"
#include "engine/lua/LuaProtobuf.h"

extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace engine {
namespace {

// Returned by searchScripts in place of a result count, with the error message on top of the
// stack.
constexpr int kRaise = -1;
const char* const kStateKey = "engine.LuaState";

// The pointer is the one the constructor stored, so the LuaState has to stay at its address while
// scripts can run.
LuaState& stateOf(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kStateKey);
    auto* state = static_cast<LuaState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return *state;
}

// Leaves {message, traceback} for protectedCall.
int errorHandler(lua_State* L) {
    if (lua_isstring(L, 1)) {
        lua_pushvalue(L, 1);
    } else {
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // The traceback has to be taken here, since the failing frames are gone once lua_pcall
    // returns. Level 1 leaves out this handler itself.
    luaL_traceback(L, L, nullptr, 1);
    lua_createtable(L, 2, 0);
    // Moves the table below message and traceback, so the two stores can pop them in turn:
    // traceback into slot 2, then message into slot 1.
    lua_insert(L, -3);
    lua_rawseti(L, -3, 2);
    lua_rawseti(L, -2, 1);
    return 1;
}

std::string stringAt(lua_State* L, int index) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, index, &size);
    return text ? std::string(text, size) : std::string();
}

// Scripts come from packs, folders and downloads, and a precompiled chunk can corrupt the
// machine: only text is loaded. Leaves the chunk, or the message, on the stack.
int loadText(lua_State* L, std::string_view bytes, const std::string& chunkName) {
    // One byte decides: precompiled chunks begin with the escape character, which cannot begin Lua
    // source.
    if (!bytes.empty() && bytes.front() == LUA_SIGNATURE[0]) {
        std::string_view file = chunkName;
        // These are Lua's markers for file and literal chunk names; they are left out of the
        // message only.
        if (file.starts_with('@') || file.starts_with('=')) file.remove_prefix(1);
        std::string message = "script file '" + std::string(file) +
                              "' is precompiled bytecode; scripts are loaded as text only";
        lua_pushlstring(L, message.data(), message.size());
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str());
}

// Loads a script file through the state's reader: the chunk, or nil and a message.
int loadScript(lua_State* L) {
    std::string name = LuaState::normaliseFileName(stringAt(L, 1));
    auto bytes = stateOf(L).readFile(name);
    if (!bytes) {
        lua_pushnil(L);
        lua_pushstring(L, ("cannot find script file '" + name + "'").c_str());
        return 2;
    }
    std::string chunkName = "@" + name;
    if (loadText(L, *bytes, chunkName) != 0) {
        lua_pushnil(L);
        // Puts nil below the message that loadText left, giving the order nil, message.
        lua_insert(L, -2);
        return 2;
    }
    return 1;
}

// The require searcher over the file reader: "a.b" reads the file "a/b.lua".
int searchScripts(lua_State* L) {
    std::string module = stringAt(L, 1);
    // Done before normalising, because "a.b" would otherwise count as having an extension and get
    // no ".lua".
    for (char& c : module)
        if (c == '.') c = '/';
    std::string name = LuaState::normaliseFileName(module);
    auto bytes = stateOf(L).readFile(name);
    if (!bytes) {
        // A string result tells require to note the reason and try the next searcher. A file that
        // exists but does not compile raises instead, so the later searchers are not asked.
        lua_pushstring(L, ("\n\tno script file '" + name + "'").c_str());
        return 1;
    }
    std::string chunkName = "@" + name;
    if (loadText(L, *bytes, chunkName) != 0) {
        lua_pushfstring(L, "error loading module '%s':\n\t%s", module.c_str(), lua_tostring(L, -1));
        return kRaise;
    }
    return 1;
}

int logError(lua_State* L) {
    Log::error(stringAt(L, 1));
    return 0;
}

// Calls the opener with the module name, as require would, and stores its result in
// package.loaded, where a later require finds it without searching.
void openModule(lua_State* L, lua_CFunction opener, const char* name) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::string message = stringAt(L, -1);
        lua_settop(L, 0);
        throw std::runtime_error("cannot open the module " + std::string(name) + ": " + message);
    }
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

// Restores the stack height on every way out of a native call into the machine.
struct StackGuard {
    lua_State* L;
    int top;
    ~StackGuard() { lua_settop(L, top); }
};

}  // namespace

// Puts the calling script's position in front of the message, as luaL_error does; the position is
// empty when Lua has none for that level.
void luaPushNativeError(lua_State* L, const std::string& message) {
    luaL_where(L, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_concat(L, 2);
}

int luaRaise(lua_State* L) {
    return lua_error(L);
}

LuaState::LuaState(const TypeRegistry& registry) : core_(std::make_shared<LuaStateCore>()) {
    lua_State* L = luaL_newstate();
    if (!L) throw std::runtime_error("cannot create a script state");
    core_->lua = L;
    luaL_openlibs(L);
    // Stored before any script runs, because stateOf reads it when a script asks for a file.
    lua_pushlightuserdata(L, this);
    lua_setfield(L, LUA_REGISTRYINDEX, kStateKey);
    binder_ = std::make_unique<LuaBinder>(core_, registry);
    core_->binder = binder_.get();
    openModules();
    installFileLoading();
    installFrameScripts();
    lua_settop(L, 0);
}

LuaState::~LuaState() {
    close();
}

// A second call finds no machine and returns, so the destructor can follow an explicit close.
void LuaState::close() {
    lua_State* L = core_->lua;
    if (!L) return;
    // Dropped while the machine is still open, as LuaRef gives its slot back only then.
    pump_ = LuaFunction();
    // Handles see the state as closed from here on, also those released by finalisers.
    core_->lua = nullptr;
    lua_close(L);
    // Cleared after lua_close, so finalisers that run during it still find the binder.
    core_->binder = nullptr;
}

void LuaState::openModules() {
    lua_State* L = native();
    // LuaJIT's bit comes with the standard libraries.
    openModule(L, luaopen_protobuf_c, "protobuf_c");
    openModule(L, luaopen_lpeg, "lpeg");
    openModule(L, luaopen_cjson, "cjson");
    openModule(L, luaopen_cjson_safe, "cjson.safe");
}

void LuaState::installFileLoading() {
    lua_State* L = native();
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    // After package.preload, before the searchers of the disk.
    int count = static_cast<int>(lua_objlen(L, -1));
    // Runs from the end so that no entry is overwritten before it moves: with four loaders, 4 goes
    // to 5, 3 to 4 and 2 to 3, which frees slot 2.
    for (int i = count; i >= 2; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, luaGuardedFunction<searchScripts>);
    lua_rawseti(L, -2, 2);
    lua_pop(L, 2);
}

void LuaState::installFrameScripts() {
    lua_State* L = native();
    const char* script = luaFrameScript();
    if (luaL_loadbuffer(L, script, std::strlen(script), "=engine") != 0)
        throw std::runtime_error("engine base script: " + stringAt(L, -1));
    lua_pushcfunction(L, luaGuardedFunction<logError>);
    lua_pushcfunction(L, luaGuardedFunction<loadScript>);
    if (lua_pcall(L, 2, 1, 0) != 0)
        throw std::runtime_error("engine base script: " + stringAt(L, -1));
    // The script's single result is on top of the stack, and LuaRef takes it off.
    pump_ = LuaFunction(LuaRef(core_));
}

void LuaState::setFiles(std::unordered_map<std::string, std::string> files) {
    files_ = std::move(files);
}

// The name is stored as given while readFile looks up the normalised form, so a file has to be set
// as "main.lua", not "main".
void LuaState::setFile(std::string name, std::string bytes) {
    files_[std::move(name)] = std::move(bytes);
}

void LuaState::setFallbackReader(FileReader reader) {
    fallback_ = std::move(reader);
}

std::string LuaState::normaliseFileName(std::string_view name) {
    std::string out(name);
    // Erases one slash at a time and searches again, so longer runs shrink too: "a///b", "a//b",
    // "a/b".
    for (std::size_t at; (at = out.find("//")) != std::string::npos;) out.erase(at, 1);
    std::size_t slash = out.rfind('/');
    std::size_t dot = out.rfind('.');
    // Only a dot after the last slash counts as an extension: "v1.2/main" becomes "v1.2/main.lua",
    // while "data.txt" stays as it is.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) out += ".lua";
    return out;
}

std::optional<std::string> LuaState::readFile(std::string_view name) const {
    std::string normalised = normaliseFileName(name);
    if (auto it = files_.find(normalised); it != files_.end()) return it->second;
    if (fallback_) return fallback_(normalised);
    return std::nullopt;
}

// Expects the function and its nargs arguments on top of the stack, and removes them whether it
// returns or throws.
std::vector<Value> LuaState::protectedCall(LuaStateCore& core, int nargs) {
    lua_State* L = core.lua;
    // With the function at index 3 and two arguments the top is 5, and 5 - 2 = 3. The handler is
    // inserted at 3 and the function moves to 4, where the results later begin; the guard cuts
    // back to 2.
    int function = lua_gettop(L) - nargs;
    StackGuard guard{L, function - 1};
    lua_pushcfunction(L, errorHandler);
    lua_insert(L, function);
    if (lua_pcall(L, nargs, LUA_MULTRET, function) != 0) {
        // Lua skips the handler when memory runs out, so the error can also be a plain string
        // without a traceback.
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 1);
            lua_rawgeti(L, -2, 2);
            throw LuaScriptError(stringAt(L, -2), stringAt(L, -1));
        }
        throw LuaScriptError(stringAt(L, -1), "");
    }
    std::vector<Value> results;
    for (int i = function + 1; i <= lua_gettop(L); ++i) results.push_back(core.binder->toValue(i));
    return results;
}

std::vector<Value> LuaState::loadAndRun(std::string_view bytes, const std::string& chunkName) {
    lua_State* L = native();
    if (!L) return {};
    if (loadText(L, bytes, chunkName) != 0) {
        std::string message = stringAt(L, -1);
        lua_pop(L, 1);
        // The chunk never ran, so there is no script stack to report.
        throw LuaScriptError(message, "");
    }
    return protectedCall(*core_, 0);
}

std::vector<Value> LuaState::doFile(std::string_view name) {
    std::string normalised = normaliseFileName(name);
    auto bytes = readFile(normalised);
    if (!bytes) throw LuaScriptError("cannot find script file '" + normalised + "'", "");
    return loadAndRun(*bytes, "@" + normalised);
}

std::vector<Value> LuaState::doString(std::string_view code, std::string_view chunkName) {
    return loadAndRun(code, std::string(chunkName));
}

// Leaves exactly one value: what the path names, or nil when a part on the way is not a table.
// "ui.menu.open" reads ui from the globals, then menu, then open. The reads are raw, so __index
// metamethods do not run.
void LuaState::pushByPath(std::string_view name) {
    lua_State* L = native();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    while (true) {
        std::size_t dot = name.find('.', start);
        std::string_view part =
            name.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            return;
        }
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        // Drops the parent table, keeping one value on the stack per step.
        lua_remove(L, -2);
        if (dot == std::string_view::npos) return;
        start = dot + 1;
    }
}

// No value means the state is closed or the path names no function; an empty vector means the
// function ran and returned nothing.
std::optional<std::vector<Value>> LuaState::call(std::string_view name,
                                                 std::span<const Value> args) {
    lua_State* L = native();
    if (!L) return std::nullopt;
    pushByPath(name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        Log::warning("script function not found: " + std::string(name));
        return std::nullopt;
    }
    for (const Value& arg : args) push(arg);
    return protectedCall(*core_, static_cast<int>(args.size()));
}

bool LuaState::hasFunction(std::string_view name) {
    if (!isOpen()) return false;
    pushByPath(name);
    bool found = lua_isfunction(native(), -1);
    lua_pop(native(), 1);
    return found;
}

std::optional<LuaFunction> LuaState::function(std::string_view name) {
    if (!isOpen()) return std::nullopt;
    pushByPath(name);
    if (!lua_isfunction(native(), -1)) {
        lua_pop(native(), 1);
        return std::nullopt;
    }
    return LuaFunction(LuaRef(core_));
}

void LuaState::push(const Value& value) {
    binder_->push(value);
}

Value LuaState::toValue(int index) {
    return binder_->toValue(index);
}

void LuaState::pushBytes(lua_State* L, std::span<const std::uint8_t> bytes) {
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::optional<std::vector<std::uint8_t>> LuaState::toBytes(lua_State* L, int index) {
    // The exact type is tested because lua_tolstring would accept a number and rewrite it as a
    // string in the stack.
    if (lua_type(L, index) != LUA_TSTRING) return std::nullopt;
    std::size_t size = 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(lua_tolstring(L, index, &size));
    return std::vector<std::uint8_t>(data, data + size);
}

void LuaState::collectGarbage() {
    if (isOpen()) lua_gc(native(), LUA_GCCOLLECT, 0);
}

}  // namespace engine
