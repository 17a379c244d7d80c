#pragma once

#include "engine/core/Vector3.h"

namespace engine {

class Collider;
class GameObject;

// Where a ray met a collider. Valid for immediate use on the main thread.
struct RaycastHit {
    GameObject* object = nullptr;
    Vector3 point;
    float distance = 0;
    Vector3 normal;
    Collider* collider = nullptr;
};

}  // namespace engine
