#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace engine {

// The program modules whose component classes can be found by name.
enum class ComponentModule { EngineCore, EngineUI, MainGame, Boot };

struct ComponentClass {
    ComponentModule module;
    // With its namespace as dots ("engine.ui.Image"); game classes have none ("GameLoader").
    std::string qualifiedName;
    std::string bareName;
    std::function<std::shared_ptr<Component>()> create;
    ComponentCopier copier;
    std::function<bool(const Component&)> isInstance;
};

// Component classes by name, filled at start-up as each module registers its classes.
class ComponentRegistry {
  public:
    template <typename T>
    static void add(ComponentModule module, std::string qualifiedName) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        insert({module,
                qualifiedName,
                {},
                [] { return std::make_shared<T>(); },
                &copyComponent<T>,
                [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }});
    }

    // By qualified or bare name within one module.
    static const ComponentClass* find(ComponentModule module, std::string_view name);
    // A qualified name first, then a bare name; each in the order main game, boot, engine core,
    // engine UI.
    static const ComponentClass* find(std::string_view name);
    static std::vector<const ComponentClass*> classes(ComponentModule module);
    static std::string_view moduleName(ComponentModule module);

    // Forgets a module's classes (a module unloaded; tests).
    static void clear(ComponentModule module);

  private:
    static void insert(ComponentClass type);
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
