#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/LuaState.h"
#include "engine/lua/LuaPump.h"
#include "engine/reflect/Value.h"
#include "engine/scene/Component.h"

namespace engine {
class LuaBinder;
}

// The script machine on the scene object "Main": built when the component is made, started by
// StartLua, which attaches the per-frame pump; closed with the component.
class LuaScriptMgr : public engine::Component {
  public:
    // Binds the native classes for scripts into each new machine; installed by the script API.
    static inline std::function<void(engine::LuaBinder&)> bindClasses;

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

  protected:
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override { Close(); }

  private:
    std::unique_ptr<LuaState> lua_;
    std::unique_ptr<engine::LuaPump> loop_;
};
