#pragma once

#include "engine/render/RenderFrame.h"

namespace engine {

class Camera;

// Builds the frame list: each camera in depth order with what it drew, world renderers by
// sorting order then back to front, then its canvases; screen-space overlay canvases last.
class RenderRecorder {
  public:
    static const RenderFrame& record();
    // The frame recorded last (empty before the first).
    static const RenderFrame& lastFrame();
    static void reset();
};

}  // namespace engine
