#pragma once

#include "engine/Vector3.h"

namespace engine {

class Collider;
class GameObject;

// Where a ray met a collider. Valid for immediate use on the main thread.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
};

}  // namespace engine
