#include "net/Loginregister.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "resources/GameConfigParams.h"
#include "sdk/SDKInterface.h"

namespace {

const engine::ComponentRegistration<Loginregister> registration(engine::ComponentModule::MainGame,
                                                                "Loginregister");

}  // namespace

Loginregister* Loginregister::CreateLoginPanel(engine::Component* startPanel) {
    if (!instance) {
        auto* panel = engine::GameObject::find("Panel");
        if (!panel) panel = engine::GameObject::create("Panel");
        instance = panel->addComponent<Loginregister>();
    }
    Loginregister* login = instance.get();
    login->startPanel = startPanel;
    ++login->openCount;
    if (GameConfigParams::getParam("OPEN_EDITORTEST") == "1") {
        engine::Log::info("开发登录");
    } else {
        SDKInterface::Login();
    }
    return login;
}

void Loginregister::CloseStartPanel() {
    if (auto* panel = startPanel.get()) panel->gameObject()->setActive(false);
}

void Loginregister::ReOpenStartPanel() {
    if (auto* panel = startPanel.get()) panel->gameObject()->setActive(true);
}
