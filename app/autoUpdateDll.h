#pragma once

#include "app/SceneBaseDll.h"
#include "engine/scene/Ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// The update scene's stub: resource update, installer update and package unpack, which take the
// scene's progress widgets from here.
class autoUpdateDll : public SceneBaseDll {
  public:
    engine::Ref<engine::Text> currentLoadingLabel;
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Text> proLabel;

    void readFields(const engine::ComponentFields& fields) override;

  protected:
    void dllHandler() override;
    void added(engine::Component* component) override;
};
