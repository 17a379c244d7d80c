#pragma once

namespace engine {

// System information, key codes, sleep and quality settings, light types, render and 2D
// textures, built-in resources and asset bundles as scripts and the interpreter see them,
// declared into the type registry when this file is linked; `declared` makes a caller link it.
struct SystemTypes {
    static void declared();
};

}  // namespace engine
