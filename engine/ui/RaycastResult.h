#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

namespace engine {

class Camera;

// One object under a screen point, with what orders it against the others.
struct RaycastResult {
    Ref<GameObject> gameObject;
    const Camera* camera = nullptr;
    float distance = 0;
    int sortingOrder = 0;
    // Drawing order within its canvas: higher draws later, on top.
    int depth = 0;
    Vector2 screenPosition;
    Vector3 worldPosition;
    bool fromGraphic = true;
};

}  // namespace engine
