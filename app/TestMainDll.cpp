/*
 * Registers the stub in the boot module and lists three components, which the base class adds in
 * this order.
 */
#include "app/TestMainDll.h"

#include "engine/scene/ComponentRegistry.h"

namespace {

const engine::ComponentRegistration<TestMainDll> registration(engine::ComponentModule::Boot,
                                                              "TestMainDll");

}  // namespace

void TestMainDll::dllHandler() {
    scriptNameArr = {"GameLoader", "OutLog", "RemoteLogSender"};
    SceneBaseDll::dllHandler();
}
