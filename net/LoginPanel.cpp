/*
 * Drives the shared frame timers from a scene component's Update, and registers that component
 * under the name LoginPanel.
 */
#include "net/LoginPanel.h"

#include "core/QOR_FrameTimerManager.h"
#include "engine/scene/ComponentRegistry.h"

namespace {

const engine::ComponentRegistration<LoginPanel> registration(engine::ComponentModule::MainGame,
                                                             "LoginPanel");

}  // namespace

void LoginPanel::Update() {
    QOR_FrameTimerManager::frameHandleOncePerFrame();
}
