/*
 * Names the update scene's components and copies the three progress widgets into the ones that
 * take them. readFields() has to run before Start(), because added() passes on whatever the widget
 * fields hold at that moment.
 */
#include "app/autoUpdateDll.h"

#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "resources/UpdateApk.h"
#include "resources/UpdateResourceToSD.h"

namespace {

const engine::ComponentRegistration<autoUpdateDll> registration(engine::ComponentModule::Boot,
                                                                "autoUpdateDll");

// The component's type is tested at run time: on a mismatch nothing is copied, and false lets the
// caller try the next type.
template <typename Step>
bool passWidgets(engine::Component* component, const autoUpdateDll& stub) {
    auto* step = dynamic_cast<Step*>(component);
    if (!step) return false;
    step->currentLoadingLabel = stub.currentLoadingLabel;
    step->progressBar = stub.progressBar;
    step->proLabel = stub.proLabel;
    return true;
}

}  // namespace

void autoUpdateDll::readFields(const engine::ComponentFields& fields) {
    currentLoadingLabel = fields.component<engine::Text>("currentLoadingLabel");
    progressBar = fields.component<engine::Image>("progressBar");
    proLabel = fields.component<engine::Text>("proLabel");
}

void autoUpdateDll::dllHandler() {
    scriptNameArr = {"AutoUpdate", "UpdateApk", "UpdateResourceToSD"};
    SceneBaseDll::dllHandler();
}

// A component of neither type is left as it is.
void autoUpdateDll::added(engine::Component* component) {
    if (passWidgets<UpdateApk>(component, *this)) return;
    passWidgets<UpdateResourceToSD>(component, *this);
}
