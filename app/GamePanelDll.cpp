/*
 * Boot component that requests the ServerProxy script and passes it the two panels read from the
 * scene data.
 */
#include "app/GamePanelDll.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "net/ServerProxy.h"

namespace {

const engine::ComponentRegistration<GamePanelDll> registration(engine::ComponentModule::Boot,
                                                               "GamePanelDll");

}  // namespace

void GamePanelDll::readFields(const engine::ComponentFields& fields) {
    serverlistPanel = fields.object("serverlistPanel");
    rolePanel = fields.object("rolePanel");
}

void GamePanelDll::dllHandler() {
    engine::Log::info("GamePanelDll加载");
    scriptNameArr = {"ServerProxy"};
    SceneBaseDll::dllHandler();
}

// The panels are copied at this moment, so readFields() has to have run before; values set on this
// stub later do not reach the proxy. Components of other types are ignored.
void GamePanelDll::added(engine::Component* component) {
    auto* proxy = dynamic_cast<ServerProxy*>(component);
    if (!proxy) return;
    proxy->serverlistPanel = serverlistPanel;
    proxy->rolePanel = rolePanel;
}
