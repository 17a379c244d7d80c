/*
 * Carries an off-screen pass from its start picture through its effects into its target. Pictures
 * are temporaries: startPicture takes one, finish swaps it for a new one at each effect, and
 * whoever calls finish releases the one returned.
 */
#include "engine/render/PostProcessing.h"

#include <utility>

#include "engine/core/Color32.h"

namespace engine {

std::shared_ptr<RenderTexture> PostProcessing::startPicture(const CameraPass& pass, int screenWidth,
                                                            int screenHeight) {
    const int width = pass.target ? pass.target->width() : screenWidth;
    const int height = pass.target ? pass.target->height() : screenHeight;
    std::shared_ptr<RenderTexture> picture = RenderTexture::getTemporary(width, height);
    if (clearsToColour(pass)) {
        picture->fill(Color32::from(pass.background));
    } else if (pass.target) {
        // A pass that does not clear to a colour draws on top of what the target already holds.
        picture->setPixels(pass.target->pixels());
    } else {
        picture->fill({});
    }
    return picture;
}

std::shared_ptr<RenderTexture> PostProcessing::finish(const CameraPass& pass,
                                                      std::shared_ptr<RenderTexture> picture) {
    for (const Ref<ImageEffect>& ref : pass.effects) {
        ImageEffect* effect = ref.get();
        if (!effect) continue;
        std::shared_ptr<RenderTexture> next =
            RenderTexture::getTemporary(picture->width(), picture->height());
        effect->OnRenderImage(*picture, *next);
        // The input goes back once the effect has read it, so after an effect has run the caller's
        // original picture must no longer be used.
        RenderTexture::releaseTemporary(picture);
        picture = std::move(next);
    }
    if (pass.target) pass.target->setPixels(picture->pixels());
    return picture;
}

void PostProcessing::presentHeadless(const RenderFrame& frame) {
    for (const CameraPass& pass : frame.passes) {
        if (!offscreen(pass)) continue;
        // Passes run in frame order, so a later pass that keeps its target's picture starts from
        // what an earlier one wrote there.
        RenderTexture::releaseTemporary(
            finish(pass, startPicture(pass, frame.width, frame.height)));
    }
}

}  // namespace engine
