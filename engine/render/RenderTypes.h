#pragma once

namespace engine {

// Cameras, renderers, materials, textures, colliders, audio clips, input, the screen and the
// engine's callback types as scripts and the interpreter see them, declared into the type
// registry when this file is linked; `declared` makes a caller link it.
struct RenderTypes {
    static void declared();
};

}  // namespace engine
