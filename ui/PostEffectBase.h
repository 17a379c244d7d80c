#pragma once

#include <memory>

#include "engine/render/ImageEffect.h"

namespace engine {
class Material;
class Shader;
}  // namespace engine

// Base of a camera's picture effect: the material made from its shader on first use.
class PostEffectBase : public engine::ImageEffect {
  public:
    // None without a shader or when the device cannot run it.
    std::shared_ptr<engine::Material> _Material();
    static std::shared_ptr<engine::Material> GenerateMaterial(
        const std::shared_ptr<const engine::Shader>& shader);

    std::shared_ptr<const engine::Shader> shader;
    std::shared_ptr<engine::Material> _material;
};
