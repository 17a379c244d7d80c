#pragma once

#include <vector>

#include "engine/core/Vector2.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/ui/BaseEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class Camera;

enum class PointerButton { Left, Right, Middle };

// The state of one pointer (the mouse or a finger) as the event system tracks it.
struct PointerEventData : BaseEventData {
    int pointerId = -1;
    PointerButton button = PointerButton::Left;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    float scrollDelta = 0;
    // Weak: a camera may be destroyed while a pointer is down.
    Ref<const Camera> pressEventCamera;
    Ref<const Camera> enterEventCamera;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    std::vector<Ref<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;
};

}  // namespace engine
