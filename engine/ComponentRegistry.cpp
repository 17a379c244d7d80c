#include "engine/ComponentRegistry.h"

#include <algorithm>
#include <array>
#include <deque>

#include "engine/Log.h"

namespace engine {
namespace {

// Lookup order of a name not tied to a module: the game's own classes before the engine's.
constexpr std::array kLookupOrder{ComponentModule::MainGame, ComponentModule::Boot,
                                  ComponentModule::EngineCore, ComponentModule::EngineUI};

// A deque keeps the entries in place, so the pointers that find hands out stay valid.
std::deque<ComponentClass>& entries() {
    static std::deque<ComponentClass> all;
    return all;
}

}  // namespace

void ComponentRegistry::insert(ComponentClass type) {
    auto dot = type.qualifiedName.rfind('.');
    type.bareName =
        dot == std::string::npos ? type.qualifiedName : type.qualifiedName.substr(dot + 1);
    if (type.bareName.empty()) {
        Log::error("component class without a name not registered");
        return;
    }
    for (auto& entry : entries()) {
        if (entry.module == type.module && entry.qualifiedName == type.qualifiedName &&
            entry.create) {
            Log::warning("component class " + type.qualifiedName +
                         " registered twice; the first stays");
            return;
        }
    }
    // Reuse a cleared slot so the deque does not grow when a module registers again.
    for (auto& entry : entries()) {
        if (!entry.create) {
            entry = std::move(type);
            return;
        }
    }
    entries().push_back(std::move(type));
}

const ComponentClass* ComponentRegistry::find(ComponentModule module, std::string_view name) {
    const ComponentClass* bare = nullptr;
    for (const auto& entry : entries()) {
        if (!entry.create || entry.module != module) continue;
        if (entry.qualifiedName == name) return &entry;
        if (!bare && entry.bareName == name) bare = &entry;
    }
    return bare;
}

const ComponentClass* ComponentRegistry::find(std::string_view name) {
    for (ComponentModule module : kLookupOrder) {
        for (const auto& entry : entries()) {
            if (entry.create && entry.module == module && entry.qualifiedName == name)
                return &entry;
        }
    }
    for (ComponentModule module : kLookupOrder) {
        if (const ComponentClass* found = find(module, name)) return found;
    }
    return nullptr;
}

std::vector<const ComponentClass*> ComponentRegistry::classes(ComponentModule module) {
    std::vector<const ComponentClass*> found;
    for (const auto& entry : entries()) {
        if (entry.create && entry.module == module) found.push_back(&entry);
    }
    return found;
}

std::string_view ComponentRegistry::moduleName(ComponentModule module) {
    switch (module) {
        case ComponentModule::EngineCore:
            return "engine";
        case ComponentModule::EngineUI:
            return "engine.ui";
        case ComponentModule::MainGame:
            return "game";
        case ComponentModule::Boot:
            return "boot";
    }
    return {};
}

void ComponentRegistry::clear(ComponentModule module) {
    // Slots are emptied, not erased: pointers to other entries must stay valid.
    for (auto& entry : entries()) {
        if (entry.module == module) entry = ComponentClass{module, {}, {}, {}, nullptr, {}};
    }
}

}  // namespace engine
