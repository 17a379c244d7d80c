#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/reflect/ComponentClass.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

// Component classes by name in one of the four modules, cached by the bare class name: once a
// name is found in one module, every later lookup of it returns that class. Failed lookups are
// not cached. Main thread only.
class ReflectionUtil {
  public:
    static const engine::ComponentClass* getFromCache(engine::ComponentModule module,
                                                      std::string_view className);
    static const engine::ComponentClass* GetTypeByAssembly(std::string_view className);
    static const engine::ComponentClass* GetTypeByEngineUI(std::string_view className);
    static const engine::ComponentClass* GetTypeByMainAssembly(std::string_view className);
    static const engine::ComponentClass* GetTypeByGameAssembly(std::string_view className);
    static const engine::ComponentClass* GetTypeByBuiltIn(std::string_view className);

    // Null, with the error "missing component " + className, when the name resolves nowhere.
    static engine::Component* AddComopnent(engine::GameObject* object, std::string_view className);
    static engine::Component* GetComponentInParent(engine::GameObject* object,
                                                   std::string_view className);

    static void reset() { typecache.clear(); }

  private:
    static const engine::ComponentClass* resolve(std::string_view className);
    static inline std::unordered_map<std::string, const engine::ComponentClass*> typecache;
};
