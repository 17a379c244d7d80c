#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Camera;
class Shader;
}  // namespace engine

// Makes the child camera "ShadowCamera" draw the scene with the shadow replacement shader into
// the shadow image: its target texture, one of the screen's size unless the template sets one.
class ShadowCamera : public engine::Component {
  public:
    static constexpr const char* kShader = "Custom/ShadowReplace";
    static constexpr const char* kChild = "ShadowCamera";

    engine::Ref<engine::Camera> mShadowCamera;
    std::shared_ptr<const engine::Shader> shadowReplaceShader;

  protected:
    void Start() override;
    void OnDestroy() override;
};
