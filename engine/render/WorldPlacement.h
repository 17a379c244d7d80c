#pragma once

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/Transform.h"

namespace engine {

// An object's world position, rotation and scale read once, to place many local points.
struct WorldPlacement {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;

    explicit WorldPlacement(const Transform& t)
        : position(t.position()), rotation(t.rotation()), scale(t.lossyScale()) {}
    Vector3 apply(Vector3 local) const {
        return position + rotation * Vector3::scale(scale, local);
    }
};

}  // namespace engine
