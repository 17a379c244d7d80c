#pragma once

#include "engine/core/Vector2.h"

// Angles, distances and normals on the ground plane. Angles are radians unless named degrees.
class QOR_MathUtil {
  public:
    // Degrees per radian.
    static constexpr double ONE_RADIANS = 57.29577951308232;

    static double getAngle(double radians) { return radians * ONE_RADIANS; }
    // Direction from point 1 to point 2, in (-pi, pi].
    static double getRadiansByXY(float x1, float y1, float x2, float y2);
    static double getRadiansByPoint(engine::Vector2 p1, engine::Vector2 p2);
    static float dotVector2(engine::Vector2 p1, engine::Vector2 p2);
    static double getDistanceByTwoPoint(engine::Vector2 p1, engine::Vector2 p2);
    // The unit normal on the left of p1 -> p2; (0, 1) when the points coincide.
    static engine::Vector2 getLineNormal(engine::Vector2 p1, engine::Vector2 p2);
    // Signed angle in degrees; a counter-clockwise turn from `from` to `to` is negative.
    static float angle(engine::Vector2 from, engine::Vector2 to);
    // Direction in degrees, 0 <= result < 360.
    static float Vector2Degree(engine::Vector2 dir);
    static engine::Vector2 Degree2Vector(float degree);
    // One step of a turn, at most interval degrees toward the target along the shorter way.
    static int getAngleApproach(int startAn, int targetAn, int interval);

  private:
    // Angle between the vectors in degrees, 0 to 180.
    static float unsignedAngle(engine::Vector2 from, engine::Vector2 to);
};
