#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Component;

// Makes a copy of a component for instantiation (null for classes that cannot be copied).
using ComponentCopier = std::shared_ptr<Component> (*)(const Component&);

template <typename T>
std::shared_ptr<Component> copyComponent(const Component& original) {
    if constexpr (std::is_copy_constructible_v<T>) {
        return std::make_shared<T>(static_cast<const T&>(original));
    } else {
        return nullptr;
    }
}

// The program modules whose component classes can be found by name.
enum class ComponentModule { EngineCore, EngineUI, MainGame, Boot };

// What a registered type needs to be added to objects by class name.
struct ComponentClass {
    ComponentModule module;
    // With its namespace as dots ("engine.ui.Image"); game classes have none ("GameLoader").
    std::string qualifiedName;
    std::string bareName;
    std::function<std::shared_ptr<Component>()> create;
    ComponentCopier copier;
    std::function<bool(const Component&)> isInstance;
};

}  // namespace engine
