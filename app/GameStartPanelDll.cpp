/*
 * Boot component that requests the StartPanel script and gives it its two buttons and version
 * label.
 */
#include "app/GameStartPanelDll.h"

#include "core/StartPanel.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Text.h"

namespace {

const engine::ComponentRegistration<GameStartPanelDll> registration(engine::ComponentModule::Boot,
                                                                    "GameStartPanelDll");

}  // namespace

void GameStartPanelDll::readFields(const engine::ComponentFields& fields) {
    btnStart = fields.object("btnStart");
    btnMenu = fields.object("btnMenu");
    // Unlike the buttons, the label is fetched as a Text component rather than as an object.
    lblVersion = fields.component<engine::Text>("lblVersion");
}

void GameStartPanelDll::dllHandler() {
    scriptNameArr = {"StartPanel"};
    SceneBaseDll::dllHandler();
}

// Other component types pass through untouched. The copies are made once per call, so the fields
// have to be filled by then.
void GameStartPanelDll::added(engine::Component* component) {
    auto* panel = dynamic_cast<StartPanel*>(component);
    if (!panel) return;
    panel->btnStart = btnStart;
    panel->btnMenu = btnMenu;
    panel->lblVersion = lblVersion;
}
