#pragma once

#include <memory>

#include "ui/PostEffectBase.h"

namespace engine {
class Texture;
}

// Distorts a camera's picture with a noise texture through its shader.
class DistortEffect : public PostEffectBase {
  public:
    void readFields(const engine::ComponentFields& fields) override;
    // The post-processing step: the picture goes through the material, or unchanged without
    // one. No backend runs the material's shader, so its distortion is done here over the
    // pixels: each pixel takes the source's pixel moved by the noise, scrolled over time.
    void OnRenderImage(const engine::Texture& source, engine::Texture& destination) override;

    float DistortTimeFactor = 0.15f;
    float DistortStrength = 0.01f;
    std::shared_ptr<const engine::Texture> NoiseTexture;

  private:
    void distort(const engine::Texture& source, engine::Texture& destination) const;
};
