#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class MeshRenderer;
class Renderer;
}  // namespace engine

// Draws every renderer of an effect at one sorting order, so that it shows between UI layers.
class SetEffectDepth : public engine::Component {
  public:
    void readFields(const engine::ComponentFields& fields) override;
    // Stores the order; once collected, every mesh renderer and then every renderer takes it.
    void SetDepth(int value);

    int order = 1;
    std::vector<engine::Ref<engine::MeshRenderer>> Meshs;
    std::vector<engine::Ref<engine::Renderer>> Renders;

  protected:
    void Awake() override;

  private:
    bool collected_ = false;
};
