#pragma once

#include <span>
#include <vector>

#include "engine/core/Vector2.h"
#include "world/Cell.h"
#include "world/NavHeap.h"
#include "world/WayPoint.h"

// Path search over a navigation mesh in map pixels. Points are found through a grid of blocks
// listing the cells whose bounding boxes overlap them; a best-first search runs from the end cell
// back to the start cell and its corridor is smoothed into corner points.
//
// The agent reads and writes the cells it is given; they must outlive it and stay in place.
class NavMeshAgent2D {
  public:
    static constexpr int MAX_CLOSED_CELLS = 1000;

    NavMeshAgent2D(std::span<Cell> cellVector, int mapWidth, int mapHeight, int blockPerWidth,
                   int blockPerHeight);

    int ToBlockX(engine::Vector2 pt) const;
    int ToBlockY(engine::Vector2 pt) const;
    long long ToCellBlockIndex(engine::Vector2 pt) const;

    // The first cell of the point's block that contains it, or null.
    Cell* FindClosestCell(engine::Vector2 pt) const;
    // Fills path with start, the corners and end; false (path emptied) when there is none.
    bool FindPath(engine::Vector2 startPoint, engine::Vector2 endPoint,
                  std::vector<engine::Vector2>& path);
    bool BuildPath(Cell& startCell, engine::Vector2 startPos, Cell& endCell, engine::Vector2 endPos,
                   std::vector<engine::Vector2>& path);
    // Smooths the corridor left by the last search; only meaningful right after BuildPath.
    bool GetPath(engine::Vector2 start, engine::Vector2 end,
                 std::vector<engine::Vector2>& path) const;
    WayPoint GetFurthestWayPoint(const WayPoint& wayPoint, engine::Vector2 end) const;

    static int CellCompare(const Cell* a, const Cell* b);
    // Null outside the cell list.
    Cell* GetCell(int index) const;
    std::vector<Cell*> GetCellPath() const;
    static void ConstructCellLinks(Cell& currCell, std::span<Cell> cellList);

    int blockWidth() const { return m_blockWidth; }
    int blockHeight() const { return m_blockHeight; }

    // The search stamp, shared by all agents.
    static int pathSessionId;

  private:
    // Lists each cell in every block its bounding box overlaps, in cell order.
    void indexBlocks();
    int crossingCost(const Cell& from, int side, const Cell& to, engine::Vector2 endPos) const;

    int m_blockHeight = 0;
    int m_blockPerHeight;
    int m_blockPerWidth;
    int m_blockWidth = 0;
    std::span<Cell> m_cellVector;
    std::vector<Cell*> m_closeList;
    // The cells of every block in one list; block b's run starts at m_blockStart[b].
    std::vector<Cell*> m_indexCells;
    std::vector<std::size_t> m_blockStart;
    int m_mapHeight;
    int m_mapWidth;
    NavHeap m_openList;
};
