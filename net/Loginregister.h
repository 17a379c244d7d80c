#pragma once

#include <any>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "ui/UIEventListener.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

// The login panel of the login scene: starts the channel SDK's login or shows the account form,
// and switches between the start panel, the account form and the server-list panel.
class Loginregister : public engine::Component {
  public:
    // The login component, made once on the scene object "Panel" (or a new one), remembering the
    // start panel; then the login opens.
    static Loginregister* CreateLoginPanel(engine::Component* startPanel);
    static Loginregister* Instance() { return instance.get(); }
    static inline engine::Ref<Loginregister> instance;

    // Hides the start panel's object after a successful SDK login, shows it after a failed one.
    void CloseStartPanel();
    void ReOpenStartPanel();
    // Shows or hides the server-list panel now, or once the component has started.
    void TryShowServerList(bool isShow);
    void ShowServerList(bool IsShow);
    void onLogin(const UIEventListener::Arguments& list);
    void initNet();
    void onConnected(const std::any&) { isConnect = true; }
    void onConnectionError(const std::any&);
    void loginBack(const std::any&) {}
    void registerBack(const std::any&) {}
    // The account form cannot go on after a lost connection: the application quits.
    void reLogin();

    engine::Ref<engine::Text> errorLabel;
    bool isConnect = false;
    engine::Ref<engine::InputField> lblLoginId, lblPwd;
    engine::Ref<engine::GameObject> loginSprite, btnMenu, serverlistPanel, loginPanel;
    std::string userId;
    bool isNeedShowServerList = false;
    bool isShowServerList = false;
    engine::Ref<engine::Component> startPanel;
    bool _hasError = false;
    int openCount = 0;

  protected:
    void Start() override;

  private:
    void findForm(engine::GameObject& panel);
    void showError(int textId);
};
