#pragma once

#include <vector>

#include "engine/render/RenderFrame.h"

namespace engine {

class Camera;
class Canvas;

// Records the UI into the frame: the canvases a camera shows within its pass, the overlay
// canvases in a pass of their own after every camera.
class CanvasDrawing {
  public:
    static void recordForCamera(const Camera& camera, CameraPass& pass);
    static void recordOverlay(RenderFrame& frame);
    // The canvases drawn through `camera` (null: the overlay), roots placed, in drawing order
    // (sorting order, then hierarchy order).
    static std::vector<Canvas*> canvasesFor(const Camera* camera);
};

}  // namespace engine
