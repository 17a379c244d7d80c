#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class GameWorld;
namespace engine {
class Camera;
class GameObject;
}  // namespace engine

// The driver of the development scene in place of the main-scene loader: map-edit mode, the
// tables and the asset manifest, a fixed test hero, the world and the hero's scene; then the map
// editor once per rendered frame. It pumps the asset loader and every frame timer per fixed step
// and starts no server connection, script host or hot-fix host.
class TestMain : public engine::Component {
  public:
    // States in the order they are passed: 0, 2, 1, 3, 4, then 6 for the rest of the scene.
    std::int32_t enterState = 0;
    engine::Ref<engine::Camera> main_camera;
    engine::Ref<GameWorld> _gameWorld;

    // Click handler bound in the scene: centres the camera on the point under the mouse.
    void onClick(engine::GameObject* go);

  protected:
    void Start() override;

  private:
    void FixedUpdate() override;
    void Update() override;
    void step();
    void buildWorld();
    void initCamera();
    void updateScreen();
    void onGameRunning();
};
