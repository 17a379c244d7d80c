#pragma once

#include <string>

#include "engine/physics/ColliderHooks.h"

namespace engine {

class GameObject;

// Ready-made objects: a mesh renderer with the primitive's mesh and the default material, and a
// collider when the physics side provides one.
class Primitive {
  public:
    static GameObject* create(PrimitiveType type, std::string name = {});
};

}  // namespace engine
