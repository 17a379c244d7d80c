#include "world/NavMeshAgent2D.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/core/Log.h"
#include "world/Rounding.h"
#include "world/SamePoint.h"

int NavMeshAgent2D::pathSessionId = 0;

namespace {

int blockCount(int size, int perBlock) {
    if (size <= 0) return 0;
    return size / perBlock + (size % perBlock != 0 ? 1 : 0);
}

int clampInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The two ends of the side through which a cell of the corridor was entered; the end cell has
// no such side and stands for the end position.
void gateEnds(const Cell& cell, engine::Vector2 end, engine::Vector2& a, engine::Vector2& b) {
    int wall = cell.m_arrivalWall;
    if (!cell.m_parent || wall < 0 || wall > 2) {
        a = b = end;
        return;
    }
    const Line2D& gate = cell.GetSide(wall);
    a = gate.pointA();
    b = gate.pointB();
}

// One side of the smoothing funnel: its far point, the cell that point came from and the edge
// from the funnel's origin to it; points beyond `outside` of the edge lie outside the funnel.
struct FunnelSide {
    engine::Vector2 point;
    Cell* cell;
    Line2D edge;
    PointClassification outside;

    // Takes the next gate end on this side. False when it crosses the other side's edge, which
    // makes the other side's point the next corner; otherwise narrows when it lies inside.
    bool advance(engine::Vector2 next, Cell* from, const FunnelSide& other) {
        if (samePoint(next, point)) return true;
        if (other.edge.ClassifyPoint(next) == other.outside) return false;
        if (edge.ClassifyPoint(next) != outside) {
            edge.SetPointB(next);
            point = next;
            cell = from;
        }
        return true;
    }
};

}  // namespace

NavMeshAgent2D::NavMeshAgent2D(std::span<Cell> cellVector, int mapWidth, int mapHeight,
                               int blockPerWidth, int blockPerHeight)
    : m_blockPerHeight(std::max(blockPerHeight, 1)),
      m_blockPerWidth(std::max(blockPerWidth, 1)),
      m_cellVector(cellVector),
      m_mapHeight(mapHeight),
      m_mapWidth(mapWidth),
      m_openList(static_cast<int>(cellVector.size()), &NavMeshAgent2D::CellCompare) {
    m_closeList.reserve(MAX_CLOSED_CELLS);
    m_blockWidth = blockCount(mapWidth, m_blockPerWidth);
    m_blockHeight = blockCount(mapHeight, m_blockPerHeight);
    indexBlocks();
}

void NavMeshAgent2D::indexBlocks() {
    const std::size_t blocks = static_cast<std::size_t>(m_blockWidth) * m_blockHeight;
    if (blocks == 0) return;
    auto column = [&](float x) {
        return std::clamp(roundHalfEven(x) / m_blockPerWidth, 0, m_blockWidth - 1);
    };
    auto row = [&](float y) {
        return std::clamp(roundHalfEven(y) / m_blockPerHeight, 0, m_blockHeight - 1);
    };
    auto eachBlockOf = [&](auto visit) {
        for (Cell& cell : m_cellVector) {
            int bx0 = column(cell.minPoint().x), bx1 = column(cell.maxPoint().x);
            int by0 = row(cell.minPoint().y), by1 = row(cell.maxPoint().y);
            for (int by = by0; by <= by1; ++by) {
                for (int bx = bx0; bx <= bx1; ++bx) {
                    visit(
                        static_cast<std::size_t>(bx) + static_cast<std::size_t>(by) * m_blockWidth,
                        cell);
                }
            }
        }
    };
    // One flat list for all blocks, block b at [m_blockStart[b], m_blockStart[b + 1]): counted
    // first, then filled with each start as its block's cursor, then the starts moved back.
    m_blockStart.assign(blocks + 1, 0);
    eachBlockOf([&](std::size_t block, Cell&) { ++m_blockStart[block + 1]; });
    for (std::size_t b = 1; b <= blocks; ++b) m_blockStart[b] += m_blockStart[b - 1];
    m_indexCells.resize(m_blockStart[blocks]);
    eachBlockOf(
        [&](std::size_t block, Cell& cell) { m_indexCells[m_blockStart[block]++] = &cell; });
    for (std::size_t b = blocks; b > 0; --b) m_blockStart[b] = m_blockStart[b - 1];
    m_blockStart[0] = 0;
}

int NavMeshAgent2D::ToBlockX(engine::Vector2 pt) const {
    return roundHalfEven(pt.x) / m_blockPerWidth;
}

int NavMeshAgent2D::ToBlockY(engine::Vector2 pt) const {
    return roundHalfEven(pt.y) / m_blockPerHeight;
}

long long NavMeshAgent2D::ToCellBlockIndex(engine::Vector2 pt) const {
    return ToBlockX(pt) + static_cast<long long>(ToBlockY(pt)) * m_blockWidth;
}

Cell* NavMeshAgent2D::FindClosestCell(engine::Vector2 pt) const {
    long long i = ToCellBlockIndex(pt);
    if (i < 0 || i + 1 >= static_cast<long long>(m_blockStart.size())) return nullptr;
    const auto block = static_cast<std::size_t>(i);
    for (std::size_t at = m_blockStart[block]; at < m_blockStart[block + 1]; ++at) {
        if (m_indexCells[at]->IsPointIn(pt)) return m_indexCells[at];
    }
    return nullptr;
}

bool NavMeshAgent2D::FindPath(engine::Vector2 startPoint, engine::Vector2 endPoint,
                              std::vector<engine::Vector2>& path) {
    // Wraps instead of overflowing; a stamp only has to differ from the last one.
    pathSessionId = static_cast<int>(static_cast<std::uint32_t>(pathSessionId) + 1u);
    path.clear();
    Cell* startCell = FindClosestCell(startPoint);
    Cell* endCell = FindClosestCell(endPoint);
    if (!startCell || !endCell) {
        engine::Log::info("no path");
        return false;
    }
    if (startCell == endCell) {
        path.push_back(startPoint);
        path.push_back(endPoint);
        return true;
    }
    return BuildPath(*startCell, startPoint, *endCell, endPoint, path);
}

int NavMeshAgent2D::crossingCost(const Cell& from, int side, const Cell& to,
                                 engine::Vector2 endPos) const {
    // Leaving the end cell is measured from the end position to the crossed side.
    if (from.m_arrivalWall < 0 || from.m_arrivalWall > 2) {
        return clampInt(std::llabs(roundHalfEven(from.GetSide(side).SignedDistance(endPos))));
    }
    int step = roundHalfEven(to.m_wallDistance[std::abs(side - from.m_arrivalWall)]);
    return clampInt(static_cast<long long>(from.m_f) + step);
}

bool NavMeshAgent2D::BuildPath(Cell& startCell, engine::Vector2 startPos, Cell& endCell,
                               engine::Vector2 endPos, std::vector<engine::Vector2>& path) {
    path.clear();
    m_openList.Clear();
    m_closeList.clear();
    m_openList.Put(&endCell);
    endCell.m_f = 0;
    endCell.m_h = 0;
    endCell.m_isOpen = false;
    endCell.m_parent = nullptr;
    endCell.m_arrivalWall = -1;
    endCell.m_sessionId = pathSessionId;

    while (m_openList.count() > 0 &&
           m_closeList.size() < static_cast<std::size_t>(MAX_CLOSED_CELLS)) {
        Cell* current = m_openList.Pop();
        m_closeList.push_back(current);
        current->m_isOpen = false;
        if (current->Equals(startCell)) return GetPath(startPos, endPos, path);

        for (int side = 0; side < 3; ++side) {
            Cell* next = GetCell(current->GetLink(side));
            if (!next) continue;
            if (next->m_sessionId != pathSessionId) {
                next->m_sessionId = pathSessionId;
                next->m_parent = current;
                next->m_isOpen = true;
                next->ComputeHeuristic(startPos);
                next->m_f = crossingCost(*current, side, *next, endPos);
                m_openList.Put(next);
                next->SetAndGetArrivalWall(current->index());
            } else if (next->m_isOpen) {
                int cost = crossingCost(*current, side, *next, endPos);
                if (cost < next->m_f) {
                    next->m_f = cost;
                    next->m_parent = current;
                    next->SetAndGetArrivalWall(current->index());
                }
            }
        }
    }
    return false;
}

bool NavMeshAgent2D::GetPath(engine::Vector2 start, engine::Vector2 end,
                             std::vector<engine::Vector2>& path) const {
    path.clear();
    if (m_closeList.empty()) return false;
    path.push_back(start);
    Cell* last = m_closeList.back();
    if (!last->m_parent) {
        path.push_back(end);
        return true;
    }
    // Each corner is an end of a gate of the corridor, so a well-formed corridor yields at most
    // two per cell; degenerate or doubly linked cells can make the walk circle instead.
    std::size_t steps = 1;
    for (const Cell* cell = last; cell; cell = cell->m_parent) steps += 2;
    WayPoint way(last, start);
    while (!samePoint(way.position, end)) {
        if (steps-- == 0) {
            path.clear();
            return false;
        }
        way = GetFurthestWayPoint(way, end);
        path.push_back(way.position);
    }
    return true;
}

WayPoint NavMeshAgent2D::GetFurthestWayPoint(const WayPoint& wayPoint, engine::Vector2 end) const {
    Cell* from = wayPoint.cell;
    if (from->m_arrivalWall < 0 || from->m_arrivalWall > 2) return WayPoint(from, end);
    const Line2D& gate = from->GetSide(from->m_arrivalWall);
    // The funnel lies right of edge A and left of edge B.
    FunnelSide sideA{gate.pointA(), from, Line2D(wayPoint.position, gate.pointA()),
                     PointClassification::LEFT_SIDE};
    FunnelSide sideB{gate.pointB(), from, Line2D(wayPoint.position, gate.pointB()),
                     PointClassification::RIGHT_SIDE};

    for (Cell* cur = from->m_parent; cur; cur = cur->m_parent) {
        engine::Vector2 nA, nB;
        gateEnds(*cur, end, nA, nB);
        if (!sideA.advance(nA, cur, sideB)) return WayPoint(sideB.cell, sideB.point);
        if (!sideB.advance(nB, cur, sideA)) return WayPoint(sideA.cell, sideA.point);
    }
    return WayPoint(from, end);
}

int NavMeshAgent2D::CellCompare(const Cell* a, const Cell* b) {
    if (a->m_f != b->m_f) return a->m_f < b->m_f ? -1 : 1;
    return roundHalfEven(static_cast<double>(a->m_h) - b->m_h);
}

Cell* NavMeshAgent2D::GetCell(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_cellVector.size()) return nullptr;
    return &m_cellVector[static_cast<std::size_t>(index)];
}

std::vector<Cell*> NavMeshAgent2D::GetCellPath() const {
    std::vector<Cell*> cells;
    if (m_closeList.empty()) return cells;
    for (Cell* cell = m_closeList.back(); cell; cell = cell->m_parent) cells.push_back(cell);
    return cells;
}

void NavMeshAgent2D::ConstructCellLinks(Cell& currCell, std::span<Cell> cellList) {
    for (Cell& other : cellList) {
        if (!currCell.CheckAndLink(other)) {
            engine::Log::error("ERROR!!!currCell: " + currCell.ToString() +
                               "can't Link Cell:" + other.ToString());
        }
    }
}
