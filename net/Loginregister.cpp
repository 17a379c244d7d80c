/*
 * Opens the login, either through the channel SDK or through an account form, and then moves the
 * player on to the server list. CreateLoginPanel builds the single component and looks up the
 * form, while Start later finds the server-list panel, fills in the fields and hooks up the
 * buttons. Because the two run at different times, a request to show the list can come before its
 * panel is known, and TryShowServerList then keeps it for Start to replay. The isConnect flag
 * gates onLogin and is also switched by the connection events that initNet binds.
 */
#include "net/Loginregister.h"

#include "core/MsgUtil.h"
#include "data/QOR_Language.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "net/ServerList.h"
#include "resources/GameConfigParams.h"
#include "resources/ServerConfig.h"
#include "sdk/SDKInterface.h"
#include "ui/TipDialog.h"
#include "world/QOR_MapConfig.h"

using engine::Log;

namespace {

const engine::ComponentRegistration<Loginregister> registration(engine::ComponentModule::MainGame,
                                                                "Loginregister");

// A null parent gives null, so findForm can look up children of a login panel that was not found
// and simply end with empty references.
engine::GameObject* childOf(engine::GameObject* parent, std::string_view path) {
    if (!parent) return nullptr;
    engine::Transform* found = parent->transform()->find(path);
    return found ? found->gameObject() : nullptr;
}

template <typename T>
T* componentOf(engine::GameObject* object) {
    return object ? object->getComponent<T>() : nullptr;
}

void setActive(engine::GameObject* object, bool active) {
    if (object) object->setActive(active);
}

}  // namespace

Loginregister* Loginregister::CreateLoginPanel(engine::Component* startPanel) {
    // Object lookup and user id loading happen once; a later call reuses the component but still
    // replaces startPanel, raises openCount and opens the login again.
    if (!instance) {
        QOR_MapConfig::updateScreen();
        auto* panel = engine::GameObject::find("Panel");
        if (!panel) panel = engine::GameObject::create("Panel");
        instance = panel->addComponent<Loginregister>();
        instance->findForm(*panel);
        instance->userId = ServerConfig::userID();
    }
    Loginregister* login = instance.get();
    login->startPanel = startPanel;
    ++login->openCount;
    const std::string& edition = SDKInterface::REAL_PLATFORM;
    // The account form opens if OPEN_EDITORTEST is 1, even with UseSDKLogin on, or if UseSDKLogin
    // is off; the start panel is hidden here only on this path, as the SDK path leaves that to
    // CloseStartPanel.
    if (GameConfigParams::getParam("OPEN_EDITORTEST") == "1" || !SDKInterface::UseSDKLogin) {
        if (startPanel) startPanel->gameObject()->setActive(false);
        setActive(login->loginPanel.get(), true);
        Log::warning("默认登录方式:" + edition);
    } else {
        SDKInterface::Login();
        Log::warning("使用sdk登录:" + edition);
    }
    return login;
}

void Loginregister::findForm(engine::GameObject& panel) {
    loginPanel = childOf(&panel, "LoginPanel");
    loginSprite = childOf(loginPanel.get(), "LoginBg");
    btnMenu = childOf(loginPanel.get(), "btnMenu");
    lblLoginId = componentOf<engine::InputField>(childOf(loginPanel.get(), "LoginID"));
    lblPwd = componentOf<engine::InputField>(childOf(loginPanel.get(), "LoginPwd"));
    errorLabel = componentOf<engine::Text>(childOf(loginPanel.get(), "ErrorLabel"));
}

void Loginregister::Start() {
    if (!serverlistPanel) {
        serverlistPanel = childOf(engine::GameObject::find("UIRoot"), "Panel/serverListpanel");
        if (auto* panel = serverlistPanel.get()) {
            // The component is enabled first and the panel hidden after, so the list stays out of
            // sight until ShowServerList activates it.
            if (auto* stub = panel->getComponent("GameServerDll")) stub->setEnabled(true);
            panel->setActive(false);
        }
    }
    engine::Application::setSleepTimeout(engine::Application::kNeverSleep);
    if (auto* account = lblLoginId.get()) {
        std::string stored = engine::KeyValueStore::getString(ServerConfig::kUserIdKey);
        account->setText(stored.empty() ? QOR_Language::getValue(107484) : stored);
    }
    if (auto* password = lblPwd.get()) password->setText("");
    // Login is allowed before a connection has been made; a connectError event turns this off, and
    // loginConnection turns it on again.
    isConnect = true;
    if (auto* button = loginSprite.get())
        UIEventListener::Get(button)->onClick = [this](const auto& list) { onLogin(list); };
    if (auto* button = btnMenu.get()) {
        UIEventListener::Get(button)->onClick = [](const UIEventListener::Arguments& list) {
            SDKInterface::Args args;
            for (const auto& value : list) {
                // The SDK menu is given strings here, so arguments of another type are dropped.
                if (const auto* text = std::any_cast<std::string>(&value)) args.emplace_back(*text);
            }
            SDKInterface::ShowSdkMenu(args);
        };
    }
    if (isNeedShowServerList) {
        // Cleared before the replay so that the kept request runs once.
        isNeedShowServerList = false;
        ShowServerList(isShowServerList);
        isShowServerList = false;
    }
}

void Loginregister::showError(int textId) {
    if (auto* label = errorLabel.get()) label->setText(QOR_Language::getValue(textId));
}

void Loginregister::onLogin(const UIEventListener::Arguments&) {
    std::string account = lblLoginId ? lblLoginId->text() : std::string();
    if (account.empty()) {
        showError(107484);
        return;
    }
    if (!isConnect) {
        showError(107485);
        return;
    }
    // An account that differs from the stored one marks the server list for loading again; this is
    // decided before userID receives the new account.
    if (account != engine::KeyValueStore::getString(ServerConfig::kUserIdKey))
        ServerList::isNeedLoadServerList = true;
    ServerConfig::userID(account);
    ServerConfig::Token(lblPwd ? lblPwd->text() : std::string());
    TryShowServerList(true);
}

void Loginregister::CloseStartPanel() {
    if (auto* panel = startPanel.get()) panel->gameObject()->setActive(false);
}

void Loginregister::ReOpenStartPanel() {
    if (auto* panel = startPanel.get()) panel->gameObject()->setActive(true);
}

void Loginregister::TryShowServerList(bool isShow) {
    if (loginPanel && serverlistPanel) {
        ShowServerList(isShow);
        return;
    }
    isShowServerList = isShow;
    isNeedShowServerList = true;
}

void Loginregister::ShowServerList(bool IsShow) {
    if (!loginPanel || !serverlistPanel) {
        Log::error("还没Start就调用了ShowServerList");
        _hasError = true;
        return;
    }
    if (_hasError) Log::error("从错误恢复正常进入下一步True");
    // The form is hidden whatever IsShow says, so passing false leaves both panels hidden.
    loginPanel->setActive(false);
    serverlistPanel->setActive(IsShow);
}

void Loginregister::initNet() {
    auto bind = [this](const char* name, void (Loginregister::*handler)(const std::any&)) {
        MsgUtil::addEventListener(name, MsgUtil::funcDelegate::bind(this, handler));
    };
    bind("loginConnection", &Loginregister::onConnected);
    bind("connectError", &Loginregister::onConnectionError);
    bind("50800101", &Loginregister::loginBack);
    bind("50800102", &Loginregister::registerBack);
}

void Loginregister::onConnectionError(const std::any&) {
    isConnect = false;
    TipDialog::Show(QOR_Language::getValue(10003),
                    VoidCallback::bind(this, &Loginregister::reLogin), {},
                    QOR_Language::getValue(10002), std::nullopt, 1, 0);
    // Removed after the first failure, so a repeated connectError does not stack a second dialog.
    MsgUtil::removeEventListener("connectError");
}

void Loginregister::reLogin() {
    engine::Application::quit();
}
