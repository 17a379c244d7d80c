/*
 * Keeps component classes findable by module and name. The global type registry holds the classes
 * themselves, and a list of registrations beside it lets them be declared again after that
 * registry is reset. insert fills both, the lookups and classes read only the type registry, and
 * clear empties both for one module.
 */
#include "engine/scene/ComponentRegistry.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/scene/SceneTypes.h"

namespace engine {
namespace {

// Lookup order of a name not tied to a module: the game's own classes before the engine's.
constexpr std::array kLookupOrder{ComponentModule::MainGame, ComponentModule::Boot,
                                  ComponentModule::EngineCore, ComponentModule::EngineUI};

using DeclareComponent = void (*)(TypeRegistry&, ComponentModule, std::string, std::string);

struct Registration {
    ComponentModule module;
    std::string name;
    std::string ns;
    DeclareComponent declare;
};

// A local static is made on first use, so classes can register during static initialisation
// whatever the order of the source files.
std::vector<Registration>& registrations() {
    static std::vector<Registration> all;
    return all;
}

// False, with the reason logged, when the type registry refuses the class.
bool declare(TypeRegistry& registry, const Registration& registration) {
    try {
        registration.declare(registry, registration.module, registration.name, registration.ns);
        return true;
    } catch (const ReflectionError& e) {
        Log::error(std::string("component class not registered: ") + e.what());
        return false;
    }
}

// The results are ignored: one refused class is logged and does not keep the rest from being
// declared.
void declareRegistered(TypeRegistry& registry) {
    for (const auto& registration : registrations()) declare(registry, registration);
}

// Classes added by name are declared again whenever the global type registry is reset. Made on
// first use, while nothing is registered yet, so its first run declares nothing twice.
void declareOnReset() {
    static const TypeRegistration again(&declareRegistered);
}

// Every component class names engine::Component as its base; the scene's own types come with it.
const TypeRegistration componentBase(&declareSceneTypes);

std::vector<const TypeInfo*> typesOf(ComponentModule module) {
    std::vector<const TypeInfo*> found;
    for (const auto& type : TypeRegistry::global().types()) {
        const ComponentClass* component = type->componentClass();
        // Types that are not component classes are passed over here, so callers use
        // componentClass() of the results without a null check.
        if (component && component->module == module) found.push_back(type.get());
    }
    return found;
}

const ComponentClass* byQualifiedName(std::string_view name) {
    const TypeInfo* type = TypeRegistry::global().find(name);
    // Only an exact full name counts, so a type found under another spelling is turned down.
    return type && type->qualifiedName() == name ? type->componentClass() : nullptr;
}

const ComponentClass* byBareName(ComponentModule module, std::string_view name) {
    // When two namespaces hold the same bare name, the one earlier in the type registry wins.
    for (const TypeInfo* type : typesOf(module)) {
        if (type->name() == name) return type->componentClass();
    }
    return nullptr;
}

}  // namespace

void ComponentRegistry::insert(ComponentModule module, std::string qualifiedName,
                               Declare declareClass) {
    declareOnReset();
    // Splits at the last dot: Game.UI.Shop gives name Shop in Game.UI; without a dot the whole
    // text is the name and ns stays empty.
    auto dot = qualifiedName.rfind('.');
    Registration registration{module, qualifiedName, {}, declareClass};
    if (dot != std::string::npos) {
        registration.name = qualifiedName.substr(dot + 1);
        registration.ns = qualifiedName.substr(0, dot);
    }
    if (registration.name.empty()) {
        Log::error("component class without a name not registered");
        return;
    }
    if (byQualifiedName(qualifiedName)) {
        Log::warning("component class " + qualifiedName + " registered twice; the first stays");
        return;
    }
    // Remembered only once accepted, so a refused class is not tried again at each reset.
    if (declare(TypeRegistry::global(), registration))
        registrations().push_back(std::move(registration));
}

const ComponentClass* ComponentRegistry::find(ComponentModule module, std::string_view name) {
    const ComponentClass* qualified = byQualifiedName(name);
    // A full name that belongs to another module does not count; the search goes on by bare name
    // in the one asked for.
    if (qualified && qualified->module == module) return qualified;
    return byBareName(module, name);
}

const ComponentClass* ComponentRegistry::find(std::string_view name) {
    if (const ComponentClass* qualified = byQualifiedName(name)) return qualified;
    for (ComponentModule module : kLookupOrder) {
        if (const ComponentClass* bare = byBareName(module, name)) return bare;
    }
    return nullptr;
}

std::vector<const ComponentClass*> ComponentRegistry::classes(ComponentModule module) {
    std::vector<const ComponentClass*> found;
    for (const TypeInfo* type : typesOf(module)) found.push_back(type->componentClass());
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
    // Without this a later reset would declare the module's classes again.
    std::erase_if(registrations(), [module](const Registration& registration) {
        return registration.module == module;
    });
    // typesOf returns its own list, so removing types does not disturb the loop.
    for (const TypeInfo* type : typesOf(module)) TypeRegistry::global().remove(*type);
}

}  // namespace engine
