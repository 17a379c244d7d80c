/*
 * Boot component that names the login script and leaves the rest to SceneBaseDll, which therefore
 * needs the list filled first.
 */
#include "app/GameLoginDll.h"

#include "engine/scene/ComponentRegistry.h"

namespace {

const engine::ComponentRegistration<GameLoginDll> registration(engine::ComponentModule::Boot,
                                                               "GameLoginDll");

}  // namespace

void GameLoginDll::dllHandler() {
    scriptNameArr = {"Loginregister"};
    SceneBaseDll::dllHandler();
}
