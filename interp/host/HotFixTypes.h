#pragma once

namespace engine {
class TypeRegistry;
}

// The client classes that hot-fix code reaches, declared in the global type registry: the
// message dispatcher's registration with the byte buffer, the time, text and timer helpers, the SDK
// hook's arguments, the component host and the scene object.
class HotFixTypes {
  public:
    static void declare(engine::TypeRegistry& registry);
    // Referenced by the host so that the linker keeps the declaration.
    static void declared();
};
