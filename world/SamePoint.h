#pragma once

#include "engine/core/Vector2.h"

// Points closer than 1e-5 are the same point: mesh vertices and path corners are recomputed in
// float arithmetic, so exact equality would split what the map means as one point.
inline bool samePoint(engine::Vector2 a, engine::Vector2 b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}
