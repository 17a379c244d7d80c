#pragma once

#include "app/SceneBaseDll.h"
#include "engine/scene/Ref.h"

namespace engine {
class Text;
}

// The start panel's stub of the login scene; the panel takes its widgets from here.
class GameStartPanelDll : public SceneBaseDll {
  public:
    engine::Ref<engine::GameObject> btnStart;
    engine::Ref<engine::GameObject> btnMenu;
    engine::Ref<engine::Text> lblVersion;

    void readFields(const engine::ComponentFields& fields) override;

  protected:
    void dllHandler() override;
    void added(engine::Component* component) override;
};
