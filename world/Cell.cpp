/*
 * Links triangles into a navigation mesh and supplies the distances a path search works with.
 * CheckAndLink offers a cell's free sides to another cell's RequestLink, and on a match each
 * stores the other's index. Indexes must therefore be set before linking, since -1 reads as a
 * wall.
 */
#include "world/Cell.h"

#include <cmath>
#include <cstdio>

Cell::Cell(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3) : Triangle(p1, p2, p3) {
    Init();
}

// For A(0,0), B(4,0), C(0,3) the midpoints are (2,0), (2,1.5), (0,1.5) and the distances 1.5, 2,
// 2.5. Calling it again drops all links.
void Cell::Init() {
    m_links = {-1, -1, -1};
    m_wallMidpoint = {(pointA() + pointB()) * 0.5f, (pointB() + pointC()) * 0.5f,
                      (pointA() + pointC()) * 0.5f};
    for (int i = 0; i < 3; ++i) {
        m_wallDistance[i] = (m_wallMidpoint[i] - m_wallMidpoint[(i + 1) % 3]).magnitude();
    }
}

int Cell::GetLink(int side) const {
    if (side < 0 || side > 2) return -1;
    return m_links[side];
}

void Cell::SetLink(int side, const Cell& caller) {
    if (side < 0 || side > 2) return;
    m_links[side] = caller.index();
}

bool Cell::RequestLink(engine::Vector2 pA, engine::Vector2 pB, const Cell& caller) {
    Line2D wanted(pA, pB);
    for (int side = 0; side < 3; ++side) {
        if (GetSide(side).Equals(wanted)) {
            m_links[side] = caller.index();
            return true;
        }
    }
    return false;
}

bool Cell::CheckAndLink(Cell& cellB) {
    for (int side = 0; side < 3; ++side) {
        // Sides that already have a neighbour are not offered again.
        if (m_links[side] != -1) continue;
        const Line2D& edge = GetSide(side);
        if (cellB.RequestLink(edge.pointA(), edge.pointB(), *this)) {
            m_links[side] = cellB.index();
            return true;
        }
    }
    return false;
}

// Sums the horizontal and vertical distance: from centre (1,1) to goal (4,5) it is 3 + 4 = 7.
float Cell::ComputeHeuristic(engine::Vector2 goal) {
    engine::Vector2 centre = Center();
    m_h = std::fabs(goal.x - centre.x) + std::fabs(goal.y - centre.y);
    return m_h;
}

bool Cell::Equals(const Cell& cell) const {
    for (int mine = 0; mine < 3; ++mine) {
        bool found = false;
        for (int theirs = 0; theirs < 3 && !found; ++theirs) {
            found = GetSide(mine).Equals(cell.GetSide(theirs));
        }
        if (!found) return false;
    }
    return true;
}

int Cell::SetAndGetArrivalWall(int index) {
    for (int side = 0; side < 3; ++side) {
        if (m_links[side] == index) {
            m_arrivalWall = side;
            return side;
        }
    }
    return -1;
}

std::string Cell::ToString() const {
    char h[32];
    // %g drops trailing zeros, so 7 prints as "7", where std::to_string would give "7.000000".
    std::snprintf(h, sizeof h, "%g", m_h);
    return "index:" + std::to_string(m_index) + ", f:" + std::to_string(m_f) + ", h:" + h +
           ", open:" + (m_isOpen ? "true" : "false") +
           ",m_arrivalWall:" + std::to_string(m_arrivalWall) + "," + Triangle::ToString();
}
