#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "engine/core/Color.h"

namespace engine {
class Material;
class Shader;
class Transform;
}  // namespace engine

// Walks of a model's node tree: its "FIGHT" and "GUI" variants, shader swaps and their
// restore, tints, and every material handed to a callback. Each walk handles a node before its
// children, in index order; a null node does nothing. Main thread only.
class QOR_EffectUitl {
  public:
    using ShaderCallback = std::function<void(engine::Material&)>;
    // Remembered shaders by material key (see setShader).
    using ShaderDic = std::map<std::int32_t, std::shared_ptr<const engine::Shader>>;

    static constexpr std::string_view FIGHT_TICK = "FIGHT";
    static constexpr std::string_view GUI_TICK = "GUI";

    // Below t, children named "GUI…" show exactly for uitype 2 and those named "FIGHT…" exactly
    // for uitype 1; t itself is not tested.
    static void resetShader(engine::Transform* t, std::int32_t uitype);
    // With a shader: every non-particle material, other than "Font" ones, gets it, the shader
    // it had being remembered under its key. With a null shader: remembered shaders go back.
    // A node's code is `start`, a child's the parent's code times 10 plus its index, and a
    // material's key its node's code times 10 plus its index.
    static void setShader(engine::Transform* t, ShaderDic& shaderDic,
                          const std::shared_ptr<const engine::Shader>& shader, std::int32_t start,
                          const ShaderCallback& callBack);
    // Particle nodes hide when isAlpha and show otherwise; renderers take the colour.
    static void setColor(engine::Transform* t, engine::Color color, bool isAlpha);
    static void setShaderParam(engine::Transform* t, const ShaderCallback& callBack);
    static void resetAddDepth(engine::Transform*, std::int32_t) {}
};
