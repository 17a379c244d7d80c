#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// Draws the particles of the ParticleSystem on its object, one square per particle in the
// object's xy plane, turned by the particle's rotation.
class ParticleSystemRenderer : public Renderer {
  public:
    bool record(std::size_t index, DrawCommand& out) const override;
};

}  // namespace engine
