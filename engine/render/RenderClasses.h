#pragma once

namespace engine {

// Makes the rendering components known by class name ("engine.Camera"), for scenes and
// templates that name them.
class RenderClasses {
  public:
    static void registerAll();
};

}  // namespace engine
