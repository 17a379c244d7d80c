#pragma once

#include <array>
#include <string>

#include "world/Line2D.h"
#include "world/Vec2.h"

// A triangle of the navigation mesh in map pixels. Points strictly on the LEFT_SIDE of a side are
// outside, so the vertices must be ordered with (B - A) x (P - A) positive for interior points.
class Triangle {
  public:
    static constexpr int SIDE_AB = 0;
    static constexpr int SIDE_BC = 1;
    static constexpr int SIDE_CA = 2;

    Triangle(Vec2 pA, Vec2 pB, Vec2 pC);
    virtual ~Triangle() = default;
    Triangle(const Triangle&) = default;
    Triangle& operator=(const Triangle&) = default;

    void SetPoints(Vec2 pA, Vec2 pB, Vec2 pC);
    void CalculateOnce() const;
    Vec2 Center() const;
    // sideIndex is SIDE_AB, SIDE_BC or SIDE_CA.
    const Line2D& GetSide(int sideIndex) const;
    bool IsPointIn(Vec2 point) const;

    Vec2 pointA() const { return m_pointA; }
    Vec2 pointB() const { return m_pointB; }
    Vec2 pointC() const { return m_pointC; }
    Vec2 minPoint() const { return m_minPoint; }
    Vec2 maxPoint() const { return m_maxPoint; }

    // (0, 0) for an index other than 0, 1, 2.
    Vec2 GetVector(int i) const;
    // Widens the bounding box to the new point (it never shrinks); other indexes do nothing.
    void SetVector(int i, Vec2 point);
    Triangle Clone() const { return Triangle(m_pointA, m_pointB, m_pointC); }
    void Draw() const;
    virtual std::string ToString() const;

  private:
    void widenBox(Vec2 point);

    mutable Vec2 m_center;
    mutable bool m_is_dataCalculated = false;
    Vec2 m_maxPoint;
    Vec2 m_minPoint;
    Vec2 m_pointA;
    Vec2 m_pointB;
    Vec2 m_pointC;
    mutable std::array<Line2D, 3> m_sides;
};
