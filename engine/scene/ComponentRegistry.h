#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/ComponentClass.h"
#include "engine/scene/Component.h"

namespace engine {

// Component classes by name, a view over the reflection registry: each one is a type in
// TypeRegistry::global() (its base engine::Component) that carries its ComponentClass. Filled at
// start-up as each module registers its classes; registrations outlive TypeRegistry::resetGlobal.
// A class that scripts also bind declares its members (and a base other than Component) in one
// TypeRegistration through TypeRegistry::declare; either may run first.
class ComponentRegistry {
  public:
    template <typename T>
    static void add(ComponentModule module, std::string qualifiedName) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        insert(module, std::move(qualifiedName),
               [](TypeRegistry& registry, ComponentModule in, std::string name, std::string ns) {
                   registry.declare<T>(std::move(name), std::move(ns))
                       .template defaultBase<Component>()
                       .component(in);
               });
    }

    // By qualified or bare name within one module. An entry lives as long as its TypeInfo: until
    // the type registry is reset.
    static const ComponentClass* find(ComponentModule module, std::string_view name);
    // A qualified name first, then a bare name; each in the order main game, boot, engine core,
    // engine UI.
    static const ComponentClass* find(std::string_view name);
    static std::vector<const ComponentClass*> classes(ComponentModule module);
    static std::string_view moduleName(ComponentModule module);

    // Forgets a module's classes, also as types (a module unloaded; tests).
    static void clear(ComponentModule module);

  private:
    using Declare = void (*)(TypeRegistry&, ComponentModule, std::string name, std::string ns);
    static void insert(ComponentModule module, std::string qualifiedName, Declare declare);
};

// Registers a class as its module loads: a namespace-scope object in the class's source file,
//   const engine::ComponentRegistration<GameLoader> registration(ComponentModule::MainGame,
//   "GameLoader");
// In a static library such a file must also be referenced, or the linker leaves it out.
template <typename T>
struct ComponentRegistration {
    ComponentRegistration(ComponentModule module, std::string qualifiedName) {
        ComponentRegistry::add<T>(module, std::move(qualifiedName));
    }
};

}  // namespace engine
