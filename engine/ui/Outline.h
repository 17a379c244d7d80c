#pragma once

#include "engine/ui/Shadow.h"

namespace engine {

// A shadow at each of the four diagonal corners: the graphic framed in the effect colour.
class Outline : public Shadow {
  public:
    void ModifyMesh(VertexHelper& mesh) override;
};

}  // namespace engine
