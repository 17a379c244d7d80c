#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class ParticleSystem;
class Renderer;
}  // namespace engine

// Keeps the particle effects under its object at the size the UI scales them to: start size,
// speed, rotation and gravity follow the object's world scale. Main thread only.
class ParticlesSize : public engine::Component {
  public:
    void readFields(const engine::ComponentFields& fields) override;
    void InitParticlySystem();
    // Every system's four values become the recorded ones times scale.
    void ScaleParticleSystem(float scale);

    std::vector<engine::Ref<engine::ParticleSystem>> particles;
    std::vector<engine::Ref<engine::Renderer>> renders;
    std::vector<float> OldStartSize;
    std::vector<float> OldStartSpeed;
    std::vector<float> OldStartRotation;
    std::vector<float> OldgravityModifier;
    int particlesLength = 0;
    int order = 1;
    bool isInit = false;
    float lastLossyScale = -1;

  protected:
    void Awake() override;
    void Update() override;
};
