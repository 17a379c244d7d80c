/*
 * Fills one row of the server list from a ServerInfo and reports a click on it back to ServerList.
 * Data and child lookup can arrive in either order: SetData stores the server and Awake finds the
 * widgets, and whichever runs second calls SetInfo to draw. The selection itself lives in
 * ServerList; the row reads it to set its toggle and writes it when clicked.
 */
#include "net/ServerListCell.h"

#include "core/TimeManager.h"
#include "data/QOR_FontConfig.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "net/ServerList.h"
#include "resources/SpriteManager.h"

namespace {

const engine::ComponentRegistration<ServerListCell> registration(engine::ComponentModule::MainGame,
                                                                 "ServerListCell");

engine::GameObject* childOf(engine::Transform* root, const char* name) {
    engine::Transform* found = root->find(name);
    return found ? found->gameObject() : nullptr;
}

// Passes null through, so it can wrap childOf directly: a child missing from the prefab ends as an
// empty reference, which the later null checks skip.
template <typename T>
T* componentOf(engine::GameObject* object) {
    return object ? object->getComponent<T>() : nullptr;
}

}  // namespace

void ServerListCell::Awake() {
    imgState = componentOf<engine::Image>(childOf(transform(), "imgState"));
    lblServerName = componentOf<engine::Text>(childOf(transform(), "lblServerName"));
    if (auto* name = lblServerName.get()) name->setColor(QOR_FontConfig::Sever_Text2);
    newFlag = childOf(transform(), "NewFlag");
    startTip = childOf(transform(), "StartTip");
    charInfoTxt = componentOf<engine::Text>(childOf(transform(), "charinfoTxt"));
    toggle = gameObject()->getComponent<engine::Toggle>();
    UIEventListener::Get(gameObject())->onClick = [this](const auto& args) { OnClick(args); };
    isInit = true;
    if (hasData) SetInfo();
}

void ServerListCell::SetData(const ServerInfo& info) {
    serverInfo = info;
    hasData = true;
    if (isInit) SetInfo();
}

// Needs the references set by Awake, hence the isInit and hasData guards at both callers. The
// state sprite's name is built from the status, so status 2 asks for "dl_rd_02".
void ServerListCell::SetInfo() {
    if (auto* name = lblServerName.get()) name->setText(serverInfo.serverName);
    SpriteManager::SetGameLoginSprite(imgState.get(),
                                      "dl_rd_0" + std::to_string(serverInfo.status));
    ServerList* list = ServerList::Instance();
    // The two branches differ in type, so this binds to a temporary copy of the selection, empty
    // when no list exists.
    const auto& selected = list ? list->selectServerInfo() : std::nullopt;
    if (auto* own = toggle.get(); own && selected && selected->serverId == serverInfo.serverId)
        own->setIsOn(true);
    if (auto* info = charInfoTxt.get(); info && !serverInfo.charname.empty())
        info->setText(serverInfo.charname + "\nLv " + std::to_string(serverInfo.charlevel));
    if (auto* flag = newFlag.get()) flag->setActive(serverInfo.flag == 1);
    // Shown while the opening time is still ahead; at the exact second it is already hidden.
    if (auto* tip = startTip.get())
        tip->setActive(TimeManager::Instance().NowUtcTime() < serverInfo.time);
}

void ServerListCell::OnClick(const UIEventListener::Arguments&) {
    engine::Log::info("onClick:" + serverInfo.domain);
    if (ServerList* list = ServerList::Instance()) list->selectServerInfo(serverInfo);
    if (auto* own = toggle.get()) own->setIsOn(true);
}
