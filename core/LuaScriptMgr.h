#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/LuaState.h"
#include "engine/lua/LuaPump.h"
#include "engine/reflect/Value.h"
#include "engine/scene/Component.h"

struct lua_State;
class LoadRequest;

// The script machine on the scene object "Main": built when the component is made, started by
// StartLua, which attaches the per-frame pump; closed with the component.
class LuaScriptMgr : public engine::Component {
  public:
    LuaScriptMgr();

    LuaState* lua() const { return lua_.get(); }
    bool isOpen() const { return lua_ && lua_->engine().isOpen(); }

    // A global function by name, dots walking nested tables ("ActorFunc.GetConf"); null, and a
    // log line, when it is not a function. A script error throws LuaScriptError.
    std::optional<engine::Value::Array> CallFunction(std::string_view name,
                                                     const engine::Value::Array& args);
    // Runs a script file; a missing or broken file throws LuaScriptError naming it.
    engine::Value::Array DoFile(std::string_view name);
    void StartLua();
    // Ends the pump and the machine; the script codec lets go of them first.
    void Close();
    void LuaGC();
    // Not on the start-up road: runs "init.lua", then app.run(app).
    void StartMain();
    // app.createInstance(id, name, table).
    void CreateInstance(std::int32_t id, const std::string& name, const engine::Value& table);
    // Raises a script error with the text on the top of the stack ("Unknown Lua Error" without
    // one); as a native function it never returns.
    static int ThrowLuaException(lua_State* L);
    // The second pack-completion road: the pack becomes the script files and the machine starts.
    void OnLuaPackLoaded(const engine::Bytes* bytes);
    void loadLuaConfigComplete(LoadRequest& request, const std::any& customParam);

  protected:
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override { Close(); }

  private:
    std::unique_ptr<LuaState> lua_;
    std::unique_ptr<engine::LuaPump> loop_;
};
