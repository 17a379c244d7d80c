#pragma once

#include "engine/Ray.h"
#include "engine/Vector2.h"

namespace engine {

// What turns a screen point (pixels, origin bottom left) into a ray into the world: cameras.
class ScreenRaySource {
  public:
    virtual ~ScreenRaySource() = default;
    virtual Ray screenPointToRay(Vector2 screenPoint) const = 0;
};

}  // namespace engine
