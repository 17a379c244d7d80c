/*
 * Boot component that lists two script names before passing control to SceneBaseDll, whose handler
 * runs after the list is set.
 */
#include "app/GameMainDll.h"

#include "engine/scene/ComponentRegistry.h"

namespace {

const engine::ComponentRegistration<GameMainDll> registration(engine::ComponentModule::Boot,
                                                              "GameMainDll");

}  // namespace

void GameMainDll::dllHandler() {
    scriptNameArr = {"LoginAinmation2", "OutLog"};
    SceneBaseDll::dllHandler();
}
