#pragma once

#include <string>

#include "app/SceneBaseDll.h"
#include "engine/scene/Ref.h"

// The server list's stub of the login scene, with its widgets and the test login values that
// the scene data may replace.
class GameServerDll : public SceneBaseDll {
  public:
    engine::Ref<engine::GameObject> loginPanel;
    engine::Ref<engine::GameObject> rolePanel;
    engine::Ref<engine::GameObject> tipLbl;
    engine::Ref<engine::GameObject> btnStart;
    engine::Ref<engine::GameObject> btnSdkMenu;
    engine::Ref<engine::GameObject> btnBack;
    std::string agent = "test";
    std::string account = "acc";
    std::string key;

    void readFields(const engine::ComponentFields& fields) override;

  protected:
    void dllHandler() override;
    // Hands the panel's widgets to the server list.
    void added(engine::Component* component) override;
};
