/*
 * Holds three corners with a bounding box updated at once, and a centre and side lines computed on
 * demand. SetPoints and SetVector clear the flag, and CalculateOnce refills the cache when Center,
 * GetSide or IsPointIn next needs it. This writes mutable members from const methods, so threads
 * sharing a triangle must lock around const calls too.
 */
#include "world/Triangle.h"

#include <algorithm>

#include "engine/render/DebugDraw.h"

Triangle::Triangle(engine::Vector2 pA, engine::Vector2 pB, engine::Vector2 pC) {
    SetPoints(pA, pB, pC);
}

void Triangle::SetPoints(engine::Vector2 pA, engine::Vector2 pB, engine::Vector2 pC) {
    m_pointA = pA;
    m_pointB = pB;
    m_pointC = pC;
    // The box restarts from pA instead of growing the old one, so new points can also make it
    // smaller.
    m_minPoint = pA;
    m_maxPoint = pA;
    widenBox(pB);
    widenBox(pC);
    m_is_dataCalculated = false;
}

void Triangle::widenBox(engine::Vector2 point) {
    m_minPoint = {std::min(m_minPoint.x, point.x), std::min(m_minPoint.y, point.y)};
    m_maxPoint = {std::max(m_maxPoint.x, point.x), std::max(m_maxPoint.y, point.y)};
}

void Triangle::CalculateOnce() const {
    if (m_is_dataCalculated) return;
    m_center = {(m_pointA.x + m_pointB.x + m_pointC.x) / 3,
                (m_pointA.y + m_pointB.y + m_pointC.y) / 3};
    m_sides = {Line2D(m_pointA, m_pointB), Line2D(m_pointB, m_pointC), Line2D(m_pointC, m_pointA)};
    m_is_dataCalculated = true;
}

engine::Vector2 Triangle::Center() const {
    CalculateOnce();
    return m_center;
}

const Line2D& Triangle::GetSide(int sideIndex) const {
    CalculateOnce();
    // An index outside 0 to 2 makes at() throw std::out_of_range.
    return m_sides.at(sideIndex);
}

bool Triangle::IsPointIn(engine::Vector2 point) const {
    if (point.x < m_minPoint.x || point.y < m_minPoint.y || point.x > m_maxPoint.x ||
        point.y > m_maxPoint.y) {
        return false;
    }
    CalculateOnce();
    for (const Line2D& side : m_sides) {
        // Only LEFT_SIDE rejects, so points on an edge count as inside. With corners (0,0), (4,0),
        // (0,4), the point (3,3) passes the box but fails side BC.
        if (side.ClassifyPoint(point) == PointClassification::LEFT_SIDE) return false;
    }
    return true;
}

engine::Vector2 Triangle::GetVector(int i) const {
    switch (i) {
        case 0:
            return m_pointA;
        case 1:
            return m_pointB;
        case 2:
            return m_pointC;
        default:
            return {};
    }
}

void Triangle::SetVector(int i, engine::Vector2 point) {
    auto* vertex = i == 0 ? &m_pointA : i == 1 ? &m_pointB : i == 2 ? &m_pointC : nullptr;
    if (!vertex) return;
    *vertex = point;
    // A box larger than the triangle does not change IsPointIn's answer, since the sides decide;
    // it only lets more points reach them.
    widenBox(point);
    m_is_dataCalculated = false;
}

void Triangle::Draw() const {
    const engine::Vector2 corners[] = {m_pointA, m_pointB, m_pointC, m_pointA};
    for (int i = 0; i < 3; ++i) {
        engine::DebugDraw::line(corners[i].x, corners[i].y, 1, corners[i + 1].x, corners[i + 1].y,
                                1);
    }
}

std::string Triangle::ToString() const {
    return "Triangle: " + m_pointA.toString() + "->" + m_pointB.toString() + "->" +
           m_pointC.toString();
}
