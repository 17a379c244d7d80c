#pragma once

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"

namespace engine {

class Camera;

// One object under a screen point, with what orders it against the others.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<const Camera> camera;
    float distance = 0;
    int sortingOrder = 0;
    // Drawing order within its canvas: higher draws later, on top.
    int depth = 0;
    Vector2 screenPosition;
    Vector3 worldPosition;
    bool fromGraphic = true;
};

}  // namespace engine
