/*
 * Shifts the pixels of a camera picture on the CPU by offsets read from a scrolling noise texture.
 * OnRenderImage hands the settings to the material and then lets distort compute the result.
 * Without a material or without a noise texture the picture is copied as it is.
 */
#include "ui/DistortEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture.h"
#include "engine/render/Material.h"
#include "engine/scene/ComponentFields.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

namespace {

const engine::ComponentRegistration<DistortEffect> registration(engine::ComponentModule::MainGame,
                                                                "DistortEffect");

void copyPicture(const engine::Texture& source, engine::Texture& destination) {
    // The bulk copy reports whether it worked; if it did not, the pixels are copied one at a time.
    if (destination.setPixels(source.pixels())) return;
    for (int y = 0; y < destination.height(); ++y)
        for (int x = 0; x < destination.width(); ++x)
            destination.setPixel(x, y, source.getPixel(x, y));
}

// The noise's pixel under a texture coordinate, the texture repeating.
engine::Color32 noiseAt(const engine::Texture& noise, float u, float v) {
    const auto wrap = [](float t, int size) {
        // Subtracting the floor keeps a fraction from 0 upwards for negative coordinates too:
        // -0.25 becomes 0.75, which is pixel 48 of 64.
        const int at = static_cast<int>(std::floor((t - std::floor(t)) * static_cast<float>(size)));
        // A tiny negative t can round to a fraction of exactly 1, which would index one past the
        // last pixel.
        return std::min(at, size - 1);
    };
    return noise.getPixel(wrap(u, noise.width()), wrap(v, noise.height()));
}

}  // namespace

void DistortEffect::readFields(const engine::ComponentFields& fields) {
    fields.read("DistortTimeFactor", DistortTimeFactor);
    fields.read("DistortStrength", DistortStrength);
}

void DistortEffect::OnRenderImage(const engine::Texture& source, engine::Texture& destination) {
    auto material = _Material();
    if (!material) {
        copyPicture(source, destination);
        return;
    }
    material->setTexture("_NoiseTex", NoiseTexture);
    material->setFloat("_DistortTimeFactor", DistortTimeFactor);
    material->setFloat("_DistortStrength", DistortStrength);
    distort(source, destination);
}

void DistortEffect::distort(const engine::Texture& source, engine::Texture& destination) const {
    if (!NoiseTexture) {
        copyPicture(source, destination);
        return;
    }
    const float scroll = static_cast<float>(engine::Time::time()) * DistortTimeFactor;
    const auto width = static_cast<float>(destination.width());
    const auto height = static_cast<float>(destination.height());
    for (int y = 0; y < destination.height(); ++y) {
        for (int x = 0; x < destination.width(); ++x) {
            // Half a pixel is added to sample at pixel centres: x = 0 in a width of 4 gives 0.125.
            const float u = (static_cast<float>(x) + 0.5f) / width;
            const float v = (static_cast<float>(y) + 0.5f) / height;
            const engine::Color32 noise = noiseAt(*NoiseTexture, u - scroll, v - scroll);
            // Red moves the sample horizontally and green vertically, from 0 up to DistortStrength
            // of the source's size. With 0.01 and a source 1000 pixels wide, a red of 255 reads 10
            // pixels further along.
            const float du = static_cast<float>(noise.r) / 255.0f * DistortStrength;
            const float dv = static_cast<float>(noise.g) / 255.0f * DistortStrength;
            // Clamped at the edges (getPixel), as a picture sampled past its border.
            destination.setPixel(
                x, y,
                source.getPixel(
                    static_cast<int>(std::floor((u + du) * static_cast<float>(source.width()))),
                    static_cast<int>(std::floor((v + dv) * static_cast<float>(source.height())))));
        }
    }
}
