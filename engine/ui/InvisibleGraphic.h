#pragma once

#include "engine/ui/Graphic.h"

namespace engine {

// Catches rays over its rectangle and draws nothing.
class InvisibleGraphic : public Graphic {
  protected:
    void onPopulateMesh(VertexHelper& mesh) override { mesh.clear(); }
};

}  // namespace engine
