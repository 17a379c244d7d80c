#pragma once

namespace engine {

// Makes the UI components known by class name ("engine.ui.Image"), for scenes and templates
// that name them.
class UiClasses {
  public:
    static void registerAll();
};

}  // namespace engine
