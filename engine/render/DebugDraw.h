#pragma once

#include <vector>

namespace engine {

struct DebugLine {
    float fromX, fromY, fromZ;
    float toX, toY, toZ;
};

// Immediate-mode debug lines: collected during a frame for tool views, then cleared. Main thread.
class DebugDraw {
  public:
    static void line(float fromX, float fromY, float fromZ, float toX, float toY, float toZ);
    static const std::vector<DebugLine>& lines();
    static void clear();
};

}  // namespace engine
