/*
 * Boot component that requests the ServerList script and connects it to widgets from the scene
 * data. The references wait in this stub between readFields() and added().
 */
#include "app/GameServerDll.h"

#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "net/ServerList.h"

namespace {

const engine::ComponentRegistration<GameServerDll> registration(engine::ComponentModule::Boot,
                                                                "GameServerDll");

}  // namespace

void GameServerDll::readFields(const engine::ComponentFields& fields) {
    loginPanel = fields.object("loginPanel");
    rolePanel = fields.object("rolePanel");
    tipLbl = fields.object("tipLbl");
    btnStart = fields.object("btnStart");
    btnSdkMenu = fields.object("btnSdkMenu");
    btnBack = fields.object("btnBack");
    fields.read("agent", agent);
    fields.read("account", account);
    fields.read("key", key);
}

void GameServerDll::dllHandler() {
    scriptNameArr = {"ServerList"};
    SceneBaseDll::dllHandler();
}

// Acts on a ServerList and ignores other components. The login panel and the three buttons are
// copied over as they stand now, so the scene fields have to be read first.
void GameServerDll::added(engine::Component* component) {
    auto* list = dynamic_cast<ServerList*>(component);
    if (!list) return;
    list->loginPanel = loginPanel;
    list->btnStart = btnStart;
    list->btnSdkMenu = btnSdkMenu;
    list->btnBack = btnBack;
}
