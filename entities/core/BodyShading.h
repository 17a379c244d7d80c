#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/core/Color.h"

namespace engine {
class Material;
class Shader;
class Transform;
}  // namespace engine

// Walks a body model's node tree (the node first, then its children in index order) to swap
// and restore shaders, tint materials and pick the "FIGHT" or "GUI" variant of a model.
class BodyShading {
  public:
    // Material key (path code x 10 + material index) -> the shader a swap replaced.
    using ShaderDic = std::map<std::int64_t, std::shared_ptr<const engine::Shader>>;
    using ShaderCallback = std::function<void(engine::Material&)>;

    // With a shader, every non-particle material takes it and its old shader is kept in dic;
    // without one, the kept shaders go back. The callback sees each material touched.
    static void setShader(engine::Transform* t, ShaderDic& dic,
                          const std::shared_ptr<const engine::Shader>& shader, std::int64_t start,
                          const ShaderCallback& callBack);
    // Every renderer's material gets the colour; nodes with particle systems are hidden when
    // hideParticles is set and shown otherwise.
    static void setColor(engine::Transform* t, engine::Color color, bool hideParticles);
    // Shows the children named "GUI..." only for uitype 2 and "FIGHT..." only for uitype 1.
    static void resetShader(engine::Transform* t, std::int32_t uitype);
};
