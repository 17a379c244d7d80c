#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace engine {

struct DebugLine {
    float fromX, fromY, fromZ;
    float toX, toY, toZ;
    Color color = Color::white();
    // Screen pixels (y up from the bottom) through the camera the frame's debug lines are seen
    // by; filled when the frame is recorded, false without a camera.
    bool onScreen = false;
    Vector3 screenFrom;
    Vector3 screenTo;
};

// Immediate-mode debug lines in world space: collected during a frame for tool views, drawn over
// the frame, then cleared. Main thread.
class DebugDraw {
  public:
    static void line(float fromX, float fromY, float fromZ, float toX, float toY, float toZ,
                     Color color = Color::white());
    static const std::vector<DebugLine>& lines();
    static void clear();
};

}  // namespace engine
