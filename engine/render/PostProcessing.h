#pragma once

#include <memory>

#include "engine/render/RenderFrame.h"
#include "engine/render/RenderTexture.h"

namespace engine {

// The picture step of camera passes drawn off-screen. A pass with a target texture or with
// image effects is drawn into a picture (by the backend; the headless recorder rasterises
// nothing, so its picture is what the pass clears to), the effects run over it in order, and
// the result fills the target texture or, without one, goes back to the screen.
class PostProcessing {
  public:
    static bool offscreen(const CameraPass& pass) { return pass.target || !pass.effects.empty(); }
    // A sky is drawn as its colour.
    static bool clearsToColour(const CameraPass& pass) {
        return pass.clearFlags == CameraClearFlags::SolidColor ||
               pass.clearFlags == CameraClearFlags::Skybox;
    }
    // A picture of the target's size, else of the screen's, holding what the pass starts from:
    // its background when it clears to a colour, else the target's last picture (or nothing).
    static std::shared_ptr<RenderTexture> startPicture(const CameraPass& pass, int screenWidth,
                                                       int screenHeight);
    // Runs the effects over the picture, fills the target with the result and returns the
    // result (a temporary: give it back with RenderTexture::releaseTemporary).
    static std::shared_ptr<RenderTexture> finish(const CameraPass& pass,
                                                 std::shared_ptr<RenderTexture> picture);
    // The headless frame: every off-screen pass of it, from its start picture.
    static void presentHeadless(const RenderFrame& frame);
};

}  // namespace engine
