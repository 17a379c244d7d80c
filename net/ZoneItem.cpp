/*
 * Shows a zone's name on both labels of a toggle and hands its clicks to the server list. The zone
 * may be set before or after Awake has found the labels: whichever of the two comes second writes
 * the text.
 */
#include "net/ZoneItem.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "net/ServerList.h"
#include "ui/MyToggle.h"

namespace {

const engine::ComponentRegistration<ZoneItem> registration(engine::ComponentModule::MainGame,
                                                           "ZoneItem");

// Null when the path or its Text is absent; SetInfo then skips that label.
engine::Text* label(engine::Transform* root, const char* path) {
    engine::Transform* found = root->find(path);
    return found ? found->gameObject()->getComponent<engine::Text>() : nullptr;
}

}  // namespace

void ZoneItem::Awake() {
    backgroundText = label(transform(), "Background/Label");
    checkmarkText = label(transform(), "Checkmark/Label");
    if (auto* toggle = gameObject()->getComponent<MyToggle>()) {
        toggle->AddListener([](bool isSelect, MyToggle* changed) {
            // Looked up at each click, so a click while no list exists does nothing.
            if (ServerList* list = ServerList::Instance()) list->OnClickZoneItem(isSelect, changed);
        });
    }
    isInit = true;
    if (hasData) SetInfo();
}

void ZoneItem::SetData(const ZoneInfo& info) {
    _zoneInfo = info;
    hasData = true;
    if (isInit) SetInfo();
}

void ZoneItem::SetInfo() {
    if (auto* text = backgroundText.get()) text->setText(_zoneInfo.zoneName);
    if (auto* text = checkmarkText.get()) text->setText(_zoneInfo.zoneName);
}
