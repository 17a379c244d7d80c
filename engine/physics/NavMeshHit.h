#pragma once

#include "engine/core/Vector3.h"

namespace engine {

// The result of a navigation-mesh sampling.
struct NavMeshHit {
    Vector3 position;
    float distance = 0;
    // The area of the walkable surface that was found.
    int area = 0;
    bool hit = false;
};

}  // namespace engine
