#pragma once

namespace engine {

// Ray casts, rays and hits, the colliders, the character controller and rigid bodies as
// scripts and the interpreter see them, declared into the type registry when this file is
// linked; `declared` makes a caller link it.
struct PhysicsTypes {
    static void declared();
};

}  // namespace engine
