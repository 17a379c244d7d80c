#pragma once

#include <any>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class GameObject;
}

// The login scene's driver: prepares the scene (launch configuration, log settings,
// translations, channel SDK), enables the start panel, connects to the gateway once the account
// is verified and loads the main scene when the gateway's key block is in.
class ServerProxy : public engine::Component {
  public:
    static constexpr const char* kMainScene = "main";
    static constexpr const char* kMainBundle = "scene/main";

    void onUserInfoComplete(const std::any&);
    void onConnectionKeyInited(const std::any&);
    void enterNext();
    void onConnectFailure(const std::any&);
    engine::GameObject* getStartPanel();
    void onConfirmDoload();
    void onCancelDownload();
    void paltformLoginBack() {}

    bool _isReturnLogin = false;
    // Given by the scene's stub.
    engine::Ref<engine::GameObject> serverlistPanel, rolePanel;
    engine::Ref<engine::GameObject> tStartPanel;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    static void readLaunchConfiguration();
    bool startPanelLookedUp = false;
};
