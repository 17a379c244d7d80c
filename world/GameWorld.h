#pragma once

#include <cstdint>

#include "core/QOR_FrameTimeItem.h"
#include "engine/scene/Component.h"

// The world controller, on its own scene object. Sets the world up once and changes to the
// player's scene. Main thread only.
class GameWorld : public engine::Component {
  public:
    // The first call sets the world up; a repeat only logs.
    void init();
    void changeScene(std::int32_t mapId, bool isFly);
    // The map has landed: dispatch resumes.
    void landToMap();
    // The current scene, 0 before the world exists.
    static std::int32_t GetCurSceneId();

    bool inited = false;
    std::int32_t sceneId = 0;
    std::int32_t changeCount = 0;

  private:
    void handleJoyRequests() {}
};
