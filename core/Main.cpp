/*
 * Creates the world component on a scene object of its own and sends it to the scene stored in the
 * player's data; buildWorld has to run before enterScene for a scene change to happen.
 */
#include "core/Main.h"

#include "engine/scene/GameObject.h"
#include "entities/PlayerData.h"
#include "entities/records/RoleData.h"
#include "net/NetworkManager.h"
#include "world/GameWorld.h"

void Main::buildWorld() {
    if (_gameWorld) return;
    _gameWorld = engine::GameObject::create("GameWorld")->addComponent<GameWorld>();
}

GameWorld* Main::gameWorld() const {
    return _gameWorld.get();
}

void Main::enterScene() {
    NetworkManager::DisableDispatch(true);
    if (auto* world = _gameWorld.get())
        world->changeScene(PlayerData::getInstance().data()->scene_id, false);
}
