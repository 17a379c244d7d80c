#pragma once

#include <array>
#include <string>

#include "engine/core/Vector2.h"
#include "world/Line2D.h"

// A triangle of the navigation mesh in map pixels. Points strictly on the LEFT_SIDE of a side are
// outside, so the vertices must be ordered with (B - A) x (P - A) positive for interior points.
class Triangle {
  public:
    static constexpr int SIDE_AB = 0;
    static constexpr int SIDE_BC = 1;
    static constexpr int SIDE_CA = 2;

    Triangle(engine::Vector2 pA, engine::Vector2 pB, engine::Vector2 pC);
    virtual ~Triangle() = default;
    Triangle(const Triangle&) = default;
    Triangle& operator=(const Triangle&) = default;

    void SetPoints(engine::Vector2 pA, engine::Vector2 pB, engine::Vector2 pC);
    void CalculateOnce() const;
    engine::Vector2 Center() const;
    // sideIndex is SIDE_AB, SIDE_BC or SIDE_CA.
    const Line2D& GetSide(int sideIndex) const;
    bool IsPointIn(engine::Vector2 point) const;

    engine::Vector2 pointA() const { return m_pointA; }
    engine::Vector2 pointB() const { return m_pointB; }
    engine::Vector2 pointC() const { return m_pointC; }
    engine::Vector2 minPoint() const { return m_minPoint; }
    engine::Vector2 maxPoint() const { return m_maxPoint; }

    // (0, 0) for an index other than 0, 1, 2.
    engine::Vector2 GetVector(int i) const;
    // Widens the bounding box to the new point (it never shrinks); other indexes do nothing.
    void SetVector(int i, engine::Vector2 point);
    Triangle Clone() const { return Triangle(m_pointA, m_pointB, m_pointC); }
    void Draw() const;
    virtual std::string ToString() const;

  private:
    void widenBox(engine::Vector2 point);

    mutable engine::Vector2 m_center;
    mutable bool m_is_dataCalculated = false;
    engine::Vector2 m_maxPoint;
    engine::Vector2 m_minPoint;
    engine::Vector2 m_pointA;
    engine::Vector2 m_pointB;
    engine::Vector2 m_pointC;
    mutable std::array<Line2D, 3> m_sides;
};
