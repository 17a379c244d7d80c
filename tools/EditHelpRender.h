#pragma once

#include <memory>

#include "engine/scene/Component.h"

namespace engine {
class Camera;
class Material;
struct CameraPass;
}  // namespace engine

// On the main camera of the development scene: after each render, the current scene's jump
// points and the last skill area combat recorded, as lines.
class EditHelpRender : public engine::Component {
  public:
    // The line material; the scene names its shader in the field "mat".
    std::shared_ptr<engine::Material> mat;

    void readFields(const engine::ComponentFields& fields) override;
    void OnPostRender(engine::Camera& camera, engine::CameraPass& pass);

  protected:
    void OnEnable() override;
    void OnDisable() override;
};
