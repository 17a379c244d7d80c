/*
 * Passes addCopies every sign combination of the effect distance: (2, 1) yields (±2, ±1).
 */
#include "engine/ui/Outline.h"

#include <array>

namespace engine {

void Outline::ModifyMesh(VertexHelper& mesh) {
    Vector2 d = effectDistance();
    std::array<Vector2, 4> offsets{{{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}}};
    addCopies(mesh, offsets);
}

}  // namespace engine
