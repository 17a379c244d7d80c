#pragma once

// Global game state shared by the subsystems.
class GlobalVar {
  public:
    // UI scale of the screen against the 1440 x 810 reference.
    static inline float scaleRatio = 1;
};
