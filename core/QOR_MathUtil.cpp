/*
 * Computes directions, angles and turn steps without keeping any state. unsignedAngle gives only
 * the size of an angle, so angle and Vector2Degree take the side from the sign of the cross
 * product or of y.
 */
#include "core/QOR_MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using engine::Vector2;

double QOR_MathUtil::getRadiansByXY(float x1, float y1, float x2, float y2) {
    return std::atan2(y2 - y1, x2 - x1);
}

double QOR_MathUtil::getRadiansByPoint(Vector2 p1, Vector2 p2) {
    return std::atan2(p2.y - p1.y, p2.x - p1.x);
}

float QOR_MathUtil::dotVector2(Vector2 p1, Vector2 p2) {
    return Vector2::dot(p1, p2);
}

double QOR_MathUtil::getDistanceByTwoPoint(Vector2 p1, Vector2 p2) {
    return (p2 - p1).magnitude();
}

Vector2 QOR_MathUtil::getLineNormal(Vector2 p1, Vector2 p2) {
    // Negating the y difference makes the result (-dy, dx) divided by the length: from (0, 0) to
    // (1, 0) it is (0, 1).
    float a = std::atan2(-(p2.y - p1.y), p2.x - p1.x);
    return {std::sin(a), std::cos(a)};
}

float QOR_MathUtil::unsignedAngle(Vector2 from, Vector2 to) {
    // Rounding can push the product slightly past 1, where acos would return NaN.
    float cosine = std::clamp(Vector2::dot(from.normalized(), to.normalized()), -1.0f, 1.0f);
    return std::acos(cosine) * 57.29578f;
}

float QOR_MathUtil::angle(Vector2 from, Vector2 to) {
    float degrees = unsignedAngle(from, to);
    return from.x * to.y - from.y * to.x > 0 ? -degrees : degrees;
}

float QOR_MathUtil::Vector2Degree(Vector2 dir) {
    float degrees = unsignedAngle({1, 0}, dir);
    // For (0, -1) the size is 90, so the direction is 270.
    return dir.y < 0 ? 360 - degrees : degrees;
}

Vector2 QOR_MathUtil::Degree2Vector(float degree) {
    float r = degree * 0.017453292f;
    return {std::cos(r), std::sin(r)};
}

// Whole turns are added first until the start lies within 180 of the target: 350 toward 10 by 5
// becomes -10, then -5. The result is not wrapped back into 0 to 359.
int QOR_MathUtil::getAngleApproach(int startAn, int targetAn, int interval) {
    while (std::abs(targetAn - startAn) > 180) startAn += startAn < targetAn ? 360 : -360;
    if (startAn > targetAn) return std::max(startAn - interval, targetAn);
    return std::min(startAn + interval, targetAn);
}
