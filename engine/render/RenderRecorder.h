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

    // What the UI toolkit draws: its canvases within each camera's pass and the overlay
    // canvases after every camera. Plugged in from the UI side so that rendering does not know
    // it; reset() keeps them.
    using CameraCanvasesFn = void (*)(const Camera&, CameraPass&);
    using OverlayCanvasesFn = void (*)(RenderFrame&);
    static void setCanvasDrawing(CameraCanvasesFn forCamera, OverlayCanvasesFn overlay);
};

}  // namespace engine
