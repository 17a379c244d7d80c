/*
 * Checks the two parts a path search over the navigation mesh rests on: Cell, a triangle that
 * knows its neighbours, and NavHeap, which hands cells back in order of cost. Cells refer to each
 * other by index, so an index must be set before linking. The heap works on pointers to cells
 * owned elsewhere and orders them through the comparison function it is given. The heap tests
 * share cellsWithCosts() to build cells that differ just in their costs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NavMeshFixtures.h"
#include "PointMatchers.h"
#include "world/Cell.h"
#include "world/NavHeap.h"
#include "world/NavMeshAgent2D.h"

namespace {

using engine::Vector2;

using navfixtures::orderedCell;

// A new cell has -1 for its index, session, arrival wall and links, meaning none. The wall
// distances run between side midpoints: from (0, 50) to (50, 0) is the square root of 5000, about
// 70.71.
TEST(CellTest, StartsUnlinkedWithMidpointsAndWallDistances) {
    Cell cell({0, 0}, {100, 0}, {0, 100});
    EXPECT_EQ(cell.index(), -1);
    EXPECT_EQ(cell.m_sessionId, -1);
    EXPECT_EQ(cell.m_arrivalWall, -1);
    EXPECT_EQ(cell.links(), (std::array<int, 3>{-1, -1, -1}));
    EXPECT_THAT(cell.m_wallMidpoint[0], IsPoint(Vector2{50, 0}));
    EXPECT_THAT(cell.m_wallMidpoint[1], IsPoint(Vector2{50, 50}));
    EXPECT_THAT(cell.m_wallMidpoint[2], IsPoint(Vector2{0, 50}));
    EXPECT_FLOAT_EQ(cell.m_wallDistance[0], 50);          // AB to BC
    EXPECT_FLOAT_EQ(cell.m_wallDistance[1], 50);          // BC to CA
    EXPECT_FLOAT_EQ(cell.m_wallDistance[2], 70.710678f);  // CA to AB
}

// The two halves of a square share the diagonal, which is side CA of the lower cell and side AB of
// the upper one. One call stores both links, and the arrival wall is then found by searching the
// links for the neighbour's index.
TEST(CellTest, CheckAndLinkLinksTheSharedSideBothWays) {
    Cell lower = orderedCell({0, 0}, {100, 0}, {100, 100});
    Cell upper = orderedCell({0, 0}, {100, 100}, {0, 100});
    lower.setIndex(4);
    upper.setIndex(9);
    EXPECT_TRUE(lower.CheckAndLink(upper));
    EXPECT_EQ(lower.GetLink(Triangle::SIDE_CA), 9);
    EXPECT_EQ(upper.GetLink(Triangle::SIDE_AB), 4);
    EXPECT_EQ(lower.SetAndGetArrivalWall(9), Triangle::SIDE_CA);
    EXPECT_EQ(lower.m_arrivalWall, Triangle::SIDE_CA);

    // Already linked, and nothing else shared.
    EXPECT_FALSE(lower.CheckAndLink(upper));
    Cell apart = orderedCell({500, 500}, {600, 500}, {500, 600});
    EXPECT_FALSE(lower.CheckAndLink(apart));
    EXPECT_EQ(lower.SetAndGetArrivalWall(77), -1);
    EXPECT_EQ(lower.m_arrivalWall, Triangle::SIDE_CA);  // left alone
}

// Sides are numbered 0 to 2. Writing to another side changes nothing, and reading one gives -1,
// the same as an unlinked side.
TEST(CellTest, LinksOutsideTheSidesAreIgnored) {
    Cell cell({0, 0}, {100, 0}, {0, 100});
    Cell other({0, 0}, {1, 0}, {0, 1});
    other.setIndex(3);
    cell.SetLink(3, other);
    cell.SetLink(-1, other);
    EXPECT_EQ(cell.links(), (std::array<int, 3>{-1, -1, -1}));
    EXPECT_EQ(cell.GetLink(5), -1);
    cell.SetLink(1, other);
    EXPECT_EQ(cell.GetLink(1), 3);
}

TEST(CellTest, EqualsComparesTrianglesWhateverTheVertexOrder) {
    Cell cell({0, 0}, {100, 0}, {0, 100});
    // A rotated order, then a reversed one, then a corner that is one unit off.
    EXPECT_TRUE(cell.Equals(Cell({100, 0}, {0, 100}, {0, 0})));
    EXPECT_TRUE(cell.Equals(Cell({0, 0}, {0, 100}, {100, 0})));
    EXPECT_FALSE(cell.Equals(Cell({0, 0}, {100, 0}, {0, 101})));
}

TEST(CellTest, HeuristicIsManhattanDistanceFromTheCentroid) {
    Cell cell({0, 0}, {90, 0}, {0, 30});
    // The centroid is (30, 10), so the distance to (0, 50) is 30 along x plus 40 along y. The
    // result is also stored in m_h.
    EXPECT_FLOAT_EQ(cell.ComputeHeuristic({0, 50}), 30 + 40);
    EXPECT_FLOAT_EQ(cell.m_h, 70);
}

// Builds cells with the given total and heuristic costs, each indexed by its place in the list.
// Heap pointers may be taken once the vector is complete, since growing it can move the cells.
std::vector<Cell> cellsWithCosts(const std::vector<std::pair<int, float>>& costs) {
    std::vector<Cell> cells;
    for (auto [f, h] : costs) {
        cells.emplace_back(Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1});
        cells.back().m_f = f;
        cells.back().m_h = h;
        cells.back().setIndex(static_cast<int>(cells.size()) - 1);
    }
    return cells;
}

TEST(NavHeapTest, PopsByCostThenByRoundedHeuristic) {
    // Cells 1, 3 and 5 tie at cost 10, so their heuristics 9, 2 and 2.4 decide among them, behind
    // cell 4 with cost 5.
    auto cells = cellsWithCosts({{30, 0}, {10, 9}, {20, 0}, {10, 2}, {5, 0}, {10, 2.4f}});
    NavHeap heap(10, &NavMeshAgent2D::CellCompare);
    for (Cell& cell : cells) ASSERT_TRUE(heap.Put(&cell));
    EXPECT_EQ(heap.Peek(), &cells[4]);
    std::vector<int> order;
    while (Cell* cell = heap.Pop()) order.push_back(cell->index());
    // 3 and 5 differ in h by 0.4, which rounds to 0: heap order decides, and 3 came first.
    EXPECT_EQ(order, (std::vector<int>{4, 3, 5, 1, 2, 0}));
    EXPECT_EQ(heap.count(), 0);
    EXPECT_EQ(heap.Pop(), nullptr);
    EXPECT_EQ(heap.Peek(), nullptr);
}

TEST(NavHeapTest, EqualElementsKeepTheirPlaces) {
    auto cells = cellsWithCosts({{7, 0}, {7, 0}, {7, 0}, {7, 0}});
    NavHeap heap(10, &NavMeshAgent2D::CellCompare);
    for (Cell& cell : cells) heap.Put(&cell);
    // Nothing orders strictly before anything: the root stays, the last element moves up to
    // the root on each pop and stays there.
    std::vector<int> order;
    while (Cell* cell = heap.Pop()) order.push_back(cell->index());
    // Popping 0 moves 3 to the root, popping 3 moves 2 there, and 1 is left for last.
    EXPECT_EQ(order, (std::vector<int>{0, 3, 2, 1}));
}

TEST(NavHeapTest, HoldsOneLessThanItsSize) {
    auto cells = cellsWithCosts({{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    NavHeap heap(3, &NavMeshAgent2D::CellCompare);
    EXPECT_EQ(heap.MaxSize(), 3);
    EXPECT_TRUE(heap.Put(&cells[1]));
    EXPECT_TRUE(heap.Put(&cells[2]));
    // A size of 3 holds two cells. The third is refused even though it is the cheapest, so Peek()
    // still gives cells[1].
    EXPECT_FALSE(heap.Put(&cells[0]));
    EXPECT_EQ(heap.count(), 2);
    EXPECT_FALSE(heap.Contains(&cells[0]));
    EXPECT_TRUE(heap.Contains(&cells[2]));
    EXPECT_EQ(heap.Peek(), &cells[1]);
    heap.Clear();
    EXPECT_EQ(heap.count(), 0);
    EXPECT_FALSE(heap.Contains(&cells[1]));
    EXPECT_TRUE(heap.Put(&cells[3]));
}

TEST(NavHeapTest, WithoutAnOrderingPopsEveryElementOnce) {
    auto cells = cellsWithCosts({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    NavHeap heap(8, nullptr);
    for (Cell& cell : cells) heap.Put(&cell);
    std::vector<Cell*> popped;
    while (Cell* cell = heap.Pop()) popped.push_back(cell);
    ASSERT_EQ(popped.size(), cells.size());
    // The cells lie in one vector, so rising addresses mean insertion order, and strictly rising
    // ones also rule out a repeated cell.
    for (std::size_t i = 1; i < popped.size(); ++i) EXPECT_LT(popped[i - 1], popped[i]);
}

}  // namespace
