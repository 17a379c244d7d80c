#pragma once

#include <array>
#include <string>

#include "engine/core/Vector2.h"
#include "world/Triangle.h"

// A navigation cell: a mesh triangle with the indexes of its neighbours across its sides AB, BC
// and CA, and the fields a path search writes. The search fields belong to the search stamped in
// m_sessionId; a new search recognises stale values by the stamp instead of clearing them.
class Cell : public Triangle {
  public:
    Cell(engine::Vector2 p1, engine::Vector2 p2, engine::Vector2 p3);

    void Init();

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    // -1 for a wall.
    std::array<int, 3>& links() { return m_links; }
    const std::array<int, 3>& links() const { return m_links; }

    // -1 for a side number other than 0, 1, 2.
    int GetLink(int side) const;
    void SetLink(int side, const Cell& caller);
    // Links the side equal to pA-pB (either direction) to the caller.
    bool RequestLink(engine::Vector2 pA, engine::Vector2 pB, const Cell& caller);
    // Links the first unlinked side of this cell that cellB shares, both ways.
    bool CheckAndLink(Cell& cellB);
    float ComputeHeuristic(engine::Vector2 goal);
    // Same triangle: every side matches some side of the other.
    bool Equals(const Cell& cell) const;
    // The first side linking to index; -1, leaving m_arrivalWall alone, when none does.
    int SetAndGetArrivalWall(int index);

    std::string ToString() const override;

    int m_arrivalWall = -1;
    int m_f = 0;
    float m_h = 0;
    bool m_isOpen = false;
    Cell* m_parent = nullptr;
    int m_sessionId = -1;
    // [0] between the midpoints of AB and BC, [1] of BC and CA, [2] of CA and AB.
    std::array<float, 3> m_wallDistance{};
    std::array<engine::Vector2, 3> m_wallMidpoint{};

  private:
    int m_index = -1;
    std::array<int, 3> m_links{-1, -1, -1};
};
