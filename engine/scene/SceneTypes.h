#pragma once

namespace engine {

class TypeRegistry;

// The members that scripts and the interpreter see of the engine's math values, components,
// transforms, clocks and application services.
void declareSceneTypes(TypeRegistry& registry);

}  // namespace engine
