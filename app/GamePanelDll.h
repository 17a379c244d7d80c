#pragma once

#include "app/SceneBaseDll.h"
#include "engine/scene/Ref.h"

// The server proxy's stub of the login scene.
class GamePanelDll : public SceneBaseDll {
  public:
    engine::Ref<engine::GameObject> serverlistPanel;
    engine::Ref<engine::GameObject> rolePanel;

    void readFields(const engine::ComponentFields& fields) override;

  protected:
    void dllHandler() override;
    // Hands the panels to the server proxy.
    void added(engine::Component* component) override;
};
