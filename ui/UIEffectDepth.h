#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Renderer;
}

// Draws every renderer under a UI effect at one sorting order.
class UIEffectDepth : public engine::Component {
  public:
    void readFields(const engine::ComponentFields& fields) override;
    // Stores the order; once collected, every renderer takes it.
    void SetDepth(int value);

    int order = 1;
    std::vector<engine::Ref<engine::Renderer>> renders;

  protected:
    void Awake() override;

  private:
    bool collected_ = false;
};
