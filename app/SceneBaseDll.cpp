/*
 * Adds a scene's components to the stub's own object by class name. Start() calls the virtual
 * dllHandler(); an override fills scriptNameArr and calls the base version, which chooses between
 * the loaded game module and the registered classes, and what was added goes to added(). Lookups
 * here bypass ReflectionUtil's cache, except in the fallback for a name the loaded module lacks.
 */
#include "app/SceneBaseDll.h"

#include <array>
#include <optional>

#include "app/GameModule.h"
#include "app/ReflectionUtil.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace {

using engine::ComponentModule;

constexpr std::array kReferencedModules = {ComponentModule::EngineCore, ComponentModule::EngineUI,
                                           ComponentModule::MainGame};

std::optional<ComponentModule> moduleNamed(std::string_view name) {
    for (auto module : {ComponentModule::EngineCore, ComponentModule::EngineUI,
                        ComponentModule::MainGame, ComponentModule::Boot}) {
        if (engine::ComponentRegistry::moduleName(module) == name) return module;
    }
    return std::nullopt;
}

const engine::ComponentClass* findIn(ComponentModule module, std::string_view name) {
    if (module == ComponentModule::MainGame) {
        if (auto* loaded = GameModule::loaded()) {
            if (auto* found = loaded->findClass(name)) return found;
        }
    }
    return engine::ComponentRegistry::find(module, name);
}

}  // namespace

const engine::ComponentClass* SceneBaseDll::GetType(std::string_view TypeName,
                                                    std::string_view assemblyname) {
    // Boot and core come before the named module, so a class there hides a game class of the same
    // name even when "game" is asked for.
    if (auto* found = findIn(ComponentModule::Boot, TypeName)) return found;
    if (auto* found = findIn(ComponentModule::EngineCore, TypeName)) return found;
    if (!assemblyname.empty()) {
        auto module = moduleNamed(assemblyname);
        if (!module) return nullptr;
        if (auto* found = findIn(*module, TypeName)) return found;
    }
    // Only the part before the first dot picks the module, while the lookup gets the full name.
    // "engine.ui.Text" tries "engine" here, and on a miss the loop below still reaches the UI
    // module.
    if (auto dot = TypeName.find('.'); dot != std::string_view::npos) {
        auto module = moduleNamed(TypeName.substr(0, dot));
        if (!module) return nullptr;
        if (auto* found = findIn(*module, TypeName)) return found;
    }
    for (auto module : kReferencedModules) {
        if (auto* found = findIn(module, TypeName)) return found;
    }
    return nullptr;
}

void SceneBaseDll::Start() {
    dllHandler();
}

void SceneBaseDll::dllHandler() {
    if (GameModule::loaded()) {
        addDllScript();
    } else {
        addScript();
    }
}

// Needs a loaded game module, since loaded() is dereferenced for each name; dllHandler() checks
// that first.
void SceneBaseDll::addDllScript() {
    for (const auto& name : scriptNameArr) {
        if (const auto* type = GameModule::loaded()->findClass(name)) {
            added(gameObject()->addComponent(*type));
            continue;
        }
        engine::Log::info("type " + name + " is not in the loaded game module");
        if (auto* component = ReflectionUtil::AddComopnent(gameObject(), name)) added(component);
    }
}

// A name that resolves nowhere is skipped without a log line here, unlike in addDllScript().
void SceneBaseDll::addScript() {
    for (const auto& name : scriptNameArr) {
        if (const auto* type = GetType(name, kMainModule)) added(gameObject()->addComponent(*type));
    }
}
