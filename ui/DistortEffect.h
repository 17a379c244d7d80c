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
    // one. The distortion itself is the shader's; the headless picture keeps the source's pixels.
    void OnRenderImage(const engine::Texture& source, engine::Texture& destination);

    float DistortTimeFactor = 0.15f;
    float DistortStrength = 0.01f;
    std::shared_ptr<const engine::Texture> NoiseTexture;
};
