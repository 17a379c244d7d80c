#pragma once

#include "engine/render/RenderFrame.h"

namespace engine {

// Shows a recorded frame (a window, an offscreen picture).
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual void present(const RenderFrame& frame) = 0;
};

}  // namespace engine
