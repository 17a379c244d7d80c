/*
 * Registers the stub in the boot module and names SDKLogo as the one component for the base to
 * add.
 */
#include "app/SDKLogoDLL.h"

#include "engine/scene/ComponentRegistry.h"

namespace {

const engine::ComponentRegistration<SDKLogoDLL> registration(engine::ComponentModule::Boot,
                                                             "SDKLogoDLL");

}  // namespace

void SDKLogoDLL::dllHandler() {
    scriptNameArr = {"SDKLogo"};
    SceneBaseDll::dllHandler();
}
