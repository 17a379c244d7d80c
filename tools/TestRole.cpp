/*
 * Awake claims the static instance once and keeps its game object across scene loads; after reset
 * the next one to wake takes over.
 */
#include "tools/TestRole.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace {
const engine::ComponentRegistration<TestRole> registration(engine::ComponentModule::MainGame,
                                                           "TestRole");
}

void TestRole::Awake() {
    if (mInstance) return;
    mInstance = this;
    engine::SceneManager::dontDestroyOnLoad(gameObject());
}
