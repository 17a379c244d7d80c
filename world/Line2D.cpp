/*
 * Keeps a line through two points and answers questions of length, side, distance and crossing.
 * The setters rebuild the two difference vectors at once and mark length and normal as outdated;
 * CalculateOnce() computes those when first asked for. Side tests and crossings work from the
 * points and vectors directly and do not need that cache.
 */
#include "world/Line2D.h"

#include <functional>

#include "world/SamePoint.h"

Line2D::Line2D(engine::Vector2 pointA, engine::Vector2 pointB) {
    SetPoints(pointA, pointB);
}

void Line2D::SetPoints(engine::Vector2 pointA, engine::Vector2 pointB) {
    m_pointA = pointA;
    m_pointB = pointB;
    updateVectors();
}

void Line2D::SetPointA(engine::Vector2 point) {
    m_pointA = point;
    updateVectors();
}

void Line2D::SetPointB(engine::Vector2 point) {
    m_pointB = point;
    updateVectors();
}

void Line2D::updateVectors() {
    m_vectorAB = m_pointB - m_pointA;
    m_vectorBA = m_pointA - m_pointB;
    m_is_NormalCalculated = false;
}

// Const callers write the cached members here, so sharing one line between threads needs outside
// locking.
void Line2D::CalculateOnce() const {
    if (m_is_NormalCalculated) return;
    CalLength();
    Normalize();
    m_is_NormalCalculated = true;
}

void Line2D::CalLength() const {
    m_length = m_vectorAB.magnitude();
}

void Line2D::Normalize() const {
    engine::Vector2 n = m_vectorAB.normalized();
    // The unit direction is turned by a quarter: AB = (3, 4) gives n = (0.6, 0.8) and the normal
    // (-0.8, 0.6).
    m_normalVector = {-n.y, n.x};
}

float Line2D::Length() const {
    CalculateOnce();
    return m_length;
}

engine::Vector2 Line2D::Normal_Vector() const {
    CalculateOnce();
    return m_normalVector;
}

PointClassification Line2D::ClassifyPoint(engine::Vector2 point) const {
    engine::Vector2 d = point - m_pointA;
    float cross = m_vectorAB.x * d.y - d.x * m_vectorAB.y;
    // With A at (0, 0) and B at (1, 0), the point (0, 1) gives cross = 1 and counts as the right
    // side.
    if (cross > EPSILON) return PointClassification::RIGHT_SIDE;
    if (cross < -EPSILON) return PointClassification::LEFT_SIDE;
    return PointClassification::ON_LINE;
}

float Line2D::CrossProduct(engine::Vector2 vA, engine::Vector2 vB) {
    return vA.x * vB.y - vA.y * vB.x;
}

float Line2D::SignedDistance(engine::Vector2 point) const {
    CalculateOnce();
    // A line of almost no length has no usable direction, and dividing by it would blow up the
    // result.
    if (m_length <= EPSILON) return 0;
    engine::Vector2 d = point - m_pointA;
    return (d.y * m_vectorAB.x - d.x * m_vectorAB.y) / m_length;
}

LineClassification Line2D::Intersection(const Line2D& other,
                                        engine::Vector2& pIntersectPoint) const {
    engine::Vector2 p1 = m_pointA, p2 = m_pointB, p3 = other.m_pointA, p4 = other.m_pointB;
    float den = (p4.y - p3.y) * (p2.x - p1.x) - (p4.x - p3.x) * (p2.y - p1.y);
    float numA = (p4.x - p3.x) * (p1.y - p3.y) - (p4.y - p3.y) * (p1.x - p3.x);
    float numB = (p3.x - p1.x) * (p2.y - p1.y) - (p3.y - p1.y) * (p2.x - p1.x);
    auto within = [](float v) { return -EPSILON < v && v < EPSILON; };
    // Parallel lines return here without writing pIntersectPoint, so callers check the result
    // before using it.
    if (within(den)) {
        return within(numA) && within(numB) ? LineClassification::COLLINEAR
                                            : LineClassification::PARALEEL;
    }
    float ua = numA / den;
    float ub = numB / den;
    // For (0, 0)-(2, 0) and (1, -1)-(1, 1), den is 4 and both numerators are 2, so ua = ub = 0.5
    // and the point is (1, 0), inside both segments.
    pIntersectPoint = p1 + (p2 - p1) * ua;
    bool onThis = ua >= 0 && ua <= 1;
    bool onOther = ub >= 0 && ub <= 1;
    if (onThis && onOther) return LineClassification::SEGMENTS_INTERSECT;
    if (onOther) return LineClassification::A_BISECTS_B;
    if (onThis) return LineClassification::B_BISECTS_A;
    return LineClassification::LINES_INTERSECT;
}

bool Line2D::Equals(const Line2D& line) const {
    return (samePoint(m_pointA, line.m_pointA) && samePoint(m_pointB, line.m_pointB)) ||
           (samePoint(m_pointB, line.m_pointA) && samePoint(m_pointA, line.m_pointB));
}

std::size_t Line2D::GetHashCode() const {
    std::hash<float> h;
    return h(m_pointA.x) + h(m_pointA.y) + h(m_pointB.x) + h(m_pointB.y);
}

std::string Line2D::ToString() const {
    return "Line:" + m_pointA.toString() + "->" + m_pointB.toString();
}
