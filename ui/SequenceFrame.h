#pragma once

#include <memory>

#include "engine/core/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Material;
class RawImage;
class Renderer;
}  // namespace engine

// Plays a sprite sheet of row x line frames on the object's raw image (preferred) or renderer,
// frames left to right and rows from the top down, at speed frames per second.
class SequenceFrame : public engine::Component {
  public:
    void readFields(const engine::ComponentFields& fields) override;

    float speed = 0;
    int row = 1;
    int line = 1;
    bool loop = true;
    engine::Vector2 scale;
    engine::Vector2 offset;
    float timeTemp = 0;
    engine::Ref<engine::RawImage> image;
    engine::Ref<engine::Renderer> _renderer;
    std::shared_ptr<engine::Material> mat;
    int totalIndex = 1;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
};
