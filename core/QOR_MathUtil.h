#pragma once

// Angle helpers shared by movement, the map and the camera.
class QOR_MathUtil {
  public:
    // Degrees per radian.
    static constexpr double ONE_RADIANS = 57.29577951308232;

    static double getAngle(double radians) { return radians * ONE_RADIANS; }
};
