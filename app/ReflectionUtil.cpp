/*
 * Resolves class names to component classes, and adds or finds components by them. The GetTypeBy
 * lookups pick a module and end in getFromCache(), which asks the shared cache before the module,
 * while resolve() picks the module from the name itself. Because the cache key is only the part
 * after the last dot, earlier lookups can decide what a later one returns. The script bindings at
 * the end are registered during static initialization and turn found classes into names.
 */
#include "app/ReflectionUtil.h"

#include <optional>

#include "app/GameModule.h"
#include "engine/core/Log.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {

constexpr std::string_view kEngineNamespace = "engine.";
constexpr std::string_view kEngineUiNamespace = "engine.ui.";

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// "engine.ui.Text" gives "Text"; a name without a dot comes back whole.
std::string bareName(std::string_view className) {
    auto dot = className.rfind('.');
    return std::string(dot == std::string_view::npos ? className : className.substr(dot + 1));
}

// The main game module is the one loaded at run time when there is one.
const engine::ComponentClass* findIn(engine::ComponentModule module, std::string_view name) {
    if (module == engine::ComponentModule::MainGame) {
        if (auto* loaded = GameModule::loaded()) {
            if (auto* found = loaded->findClass(name)) return found;
        }
    }
    return engine::ComponentRegistry::find(module, name);
}

}  // namespace

const engine::ComponentClass* ReflectionUtil::getFromCache(engine::ComponentModule module,
                                                           std::string_view className) {
    std::string key = bareName(className);
    // The module plays no part in a hit: once "engine.ui.Text" is cached, asking the game module
    // for "Text" returns that same class. An entry also outlives a later change of the loaded game
    // module, until reset() clears it.
    if (auto cached = typecache.find(key); cached != typecache.end()) return cached->second;
    const engine::ComponentClass* found = findIn(module, className);
    if (found) typecache.emplace(std::move(key), found);
    return found;
}

const engine::ComponentClass* ReflectionUtil::GetTypeByAssembly(std::string_view className) {
    return getFromCache(engine::ComponentModule::EngineCore, className);
}

const engine::ComponentClass* ReflectionUtil::GetTypeByEngineUI(std::string_view className) {
    return getFromCache(engine::ComponentModule::EngineUI, className);
}

const engine::ComponentClass* ReflectionUtil::GetTypeByMainAssembly(std::string_view className) {
    return getFromCache(engine::ComponentModule::MainGame, className);
}

const engine::ComponentClass* ReflectionUtil::GetTypeByGameAssembly(std::string_view className) {
    return GetTypeByMainAssembly(className);
}

const engine::ComponentClass* ReflectionUtil::GetTypeByBuiltIn(std::string_view className) {
    return getFromCache(engine::ComponentModule::Boot, className);
}

const engine::ComponentClass* ReflectionUtil::resolve(std::string_view className) {
    // Tested before "engine.", which a name holding "engine.ui." contains too; the other way
    // round, "engine.ui.Text" would be sought in the core module.
    if (contains(className, kEngineUiNamespace)) return GetTypeByEngineUI(className);
    if (contains(className, kEngineNamespace)) return GetTypeByAssembly(className);
    // The game module is asked before boot, so on an uncached name a game class hides a boot class
    // of the same name.
    if (auto* found = GetTypeByMainAssembly(className)) return found;
    return GetTypeByBuiltIn(className);
}

engine::Component* ReflectionUtil::AddComopnent(engine::GameObject* object,
                                                std::string_view className) {
    // A null object skips the lookup and ends in the same error and null result as an unknown
    // name.
    const engine::ComponentClass* type = object ? resolve(className) : nullptr;
    if (!type) {
        engine::Log::error("missing component " + std::string(className));
        return nullptr;
    }
    return object->addComponent(*type);
}

engine::Component* ReflectionUtil::GetComponentInParent(engine::GameObject* object,
                                                        std::string_view className) {
    const engine::ComponentClass* type = object ? resolve(className) : nullptr;
    if (!type) return nullptr;
    // The walk begins at the object itself, so its own match wins over an ancestor's. Components
    // already being destroyed are passed over, and the search goes on behind them.
    for (engine::Transform* at = object->transform(); at; at = at->parent()) {
        for (const auto& component : at->gameObject()->components()) {
            if (!component->isDestroying() && type->isInstance(*component)) return component.get();
        }
    }
    return nullptr;
}

namespace {

// Scripts get a found class as its qualified name: the class records stay native.
template <const engine::ComponentClass* (*Lookup)(std::string_view)>
std::optional<std::string> classNameOf(std::string_view className) {
    // Lookup is fixed at compile time, which gives each binding below a plain function of its own.
    // A class that is not found becomes nullopt.
    const engine::ComponentClass* type = Lookup(className);
    return type ? std::optional<std::string>(type->qualifiedName) : std::nullopt;
}

const engine::TypeRegistration registration([](engine::TypeRegistry& r) {
    using R = ReflectionUtil;
    r.declare<ReflectionUtil>("ReflectionUtil")
        .method("GetTypeByAssembly", &classNameOf<&R::GetTypeByAssembly>)
        .method("GetTypeByEngineUI", &classNameOf<&R::GetTypeByEngineUI>)
        .method("GetTypeByMainAssembly", &classNameOf<&R::GetTypeByMainAssembly>)
        .method("GetTypeByGameAssembly", &classNameOf<&R::GetTypeByGameAssembly>)
        .method("GetTypeByBuiltIn", &classNameOf<&R::GetTypeByBuiltIn>)
        .method("AddComopnent", &R::AddComopnent)
        .method("GetComponentInParent", &R::GetComponentInParent);
});

}  // namespace
