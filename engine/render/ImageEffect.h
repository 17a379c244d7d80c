#pragma once

#include "engine/scene/Component.h"

namespace engine {

class Texture;

// A component on a camera's object that post-processes the camera's picture: after the camera
// has rendered, the engine hands it the picture and a destination of the same size to fill.
// Effects on one camera run in component order, each on the result of the one before.
class ImageEffect : public Component {
  public:
    virtual void OnRenderImage(const Texture& source, Texture& destination) = 0;
};

}  // namespace engine
