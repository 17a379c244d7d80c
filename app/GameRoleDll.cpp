/*
 * Boot component that puts one script name in the list, then lets SceneBaseDll handle it.
 */
#include "app/GameRoleDll.h"

#include "engine/scene/ComponentRegistry.h"

namespace {

const engine::ComponentRegistration<GameRoleDll> registration(engine::ComponentModule::Boot,
                                                              "GameRoleDll");

}  // namespace

void GameRoleDll::dllHandler() {
    scriptNameArr = {"CreateRole"};
    SceneBaseDll::dllHandler();
}
