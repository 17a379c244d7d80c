#pragma once

namespace engine {

// Makes the rendering and UI components known by class name ("engine.Camera",
// "engine.ui.Image"), for scenes and templates that name them.
class RenderClasses {
  public:
    static void registerAll();
};

}  // namespace engine
