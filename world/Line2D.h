#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Vector2.h"

enum class PointClassification { ON_LINE = 0, LEFT_SIDE = 1, RIGHT_SIDE = 2 };

enum class LineClassification {
    COLLINEAR = 0,
    LINES_INTERSECT = 1,
    SEGMENTS_INTERSECT = 2,
    A_BISECTS_B = 3,
    B_BISECTS_A = 4,
    PARALEEL = 5,
};

// A segment A->B of the navigation mesh, in map pixels. Length and normal are computed on first
// use and cached until an end moves.
class Line2D {
  public:
    // Compared with raw cross products and lengths in pixels, not with normalised values.
    static constexpr float EPSILON = 1.1f;

    Line2D() = default;
    Line2D(engine::Vector2 pointA, engine::Vector2 pointB);

    void SetPoints(engine::Vector2 pointA, engine::Vector2 pointB);
    void SetPointA(engine::Vector2 point);
    void SetPointB(engine::Vector2 point);

    engine::Vector2 pointA() const { return m_pointA; }
    engine::Vector2 pointB() const { return m_pointB; }
    engine::Vector2 VectorAB() const { return m_vectorAB; }
    engine::Vector2 VectorBA() const { return m_vectorBA; }

    void CalculateOnce() const;
    void CalLength() const;
    void Normalize() const;
    float Length() const;
    engine::Vector2 Normal_Vector() const;

    PointClassification ClassifyPoint(engine::Vector2 point) const;
    static float CrossProduct(engine::Vector2 vA, engine::Vector2 vB);
    // Positive on the RIGHT_SIDE; 0 for a segment not longer than EPSILON.
    float SignedDistance(engine::Vector2 point) const;
    // Leaves pIntersectPoint unchanged when the lines are parallel.
    LineClassification Intersection(const Line2D& other, engine::Vector2& pIntersectPoint) const;

    // Same ends in either direction.
    bool Equals(const Line2D& line) const;
    std::size_t GetHashCode() const;
    Line2D Clone() const { return Line2D(m_pointA, m_pointB); }
    std::string ToString() const;

  private:
    void updateVectors();

    mutable bool m_is_NormalCalculated = false;
    mutable float m_length = 0;
    mutable engine::Vector2 m_normalVector;
    engine::Vector2 m_pointA;
    engine::Vector2 m_pointB;
    engine::Vector2 m_vectorAB;
    engine::Vector2 m_vectorBA;
};
