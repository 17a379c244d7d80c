#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "NavMeshFixtures.h"
#include "PointMatchers.h"
#include "support/LogCapture.h"
#include "world/NavMeshAgent2D.h"

namespace {

using engine::Vector2;

using navfixtures::orderedCell;
using Path = std::vector<Vector2>;

class NavMeshAgent2DTest : public ::testing::Test {
  protected:
    Path find(NavMeshAgent2D& agent, Vector2 start, Vector2 end, bool expectFound = true) {
        Path path{{-1, -1}};
        EXPECT_EQ(agent.FindPath(start, end, path), expectFound)
            << start.toString() << " to " << end.toString();
        return path;
    }

    LogCapture log;
    std::vector<std::string>& lines = log.lines;
};

TEST_F(NavMeshAgent2DTest, BlocksRoundHalfToEvenAndTruncate) {
    std::vector<Cell> none;
    NavMeshAgent2D agent(none, 1000, 450, 100, 100);
    EXPECT_EQ(agent.blockWidth(), 10);
    EXPECT_EQ(agent.blockHeight(), 5);  // a remainder adds a row
    struct Case {
        float x;
        int block;
    } cases[] = {{99.5f, 1}, {98.5f, 0}, {150.5f, 1}, {199.5f, 2}, {-50, 0}, {-150, -1}};
    for (const Case& c : cases) EXPECT_EQ(agent.ToBlockX({c.x, 0}), c.block) << c.x;
    EXPECT_EQ(agent.ToCellBlockIndex({250, 320}), 2 + 3 * 10);
}

TEST_F(NavMeshAgent2DTest, FindClosestCellLooksInTheBlockOnly) {
    // Two squares of 100 pixels side by side, as four triangles in blocks of 100.
    std::vector<Cell> cells = navfixtures::squares({{0, 0}, {1, 0}});
    NavMeshAgent2D agent(cells, 200, 100, 100, 100);
    struct Case {
        Vector2 point;
        int cell;  // -1: none
    } cases[] = {
        {{90, 10}, 0},    {{10, 90}, 1},
        {{50, 50}, 0},   // on the diagonal shared by 0 and 1: the lower index
        {{100, 50}, 0},  // on the side shared by the squares: block 1 lists cell 0 first
        {{150, 20}, 2},   {{-20, 50}, -1},  // block 0, no cell contains it
        {{50, -100}, -1},                   // block row -1
        {{50, 150}, -1},                    // past the last block row
        {{250, 50}, -1},                    // past the right edge: the next row's first block
    };
    for (const Case& c : cases) {
        Cell* found = agent.FindClosestCell(c.point);
        EXPECT_EQ(found ? found->index() : -1, c.cell) << c.point.toString();
    }
}

TEST_F(NavMeshAgent2DTest, SameCellGivesStartAndEnd) {
    std::vector<Cell> cells = navfixtures::squares({{0, 0}});
    NavMeshAgent2D agent(cells, 100, 100, 100, 100);
    EXPECT_THAT(find(agent, {60, 10}, {90, 50}), ArePoints({{60, 10}, {90, 50}}));
}

TEST_F(NavMeshAgent2DTest, TwoTrianglesGoStraightOrRoundTheSharedSide) {
    // Lower-left triangle and a thin one beyond its hypotenuse, reaching down to (200, -50).
    std::vector<Cell> cells = {orderedCell({0, 0}, {100, 0}, {0, 100}),
                               orderedCell({0, 100}, {100, 0}, {200, -50})};
    navfixtures::indexAndLink(cells);
    ASSERT_NE(cells[0].GetLink(Triangle::SIDE_BC), -1);
    NavMeshAgent2D agent(cells, 200, 100, 100, 100);

    EXPECT_THAT(find(agent, {10, 10}, {100, 16}), ArePoints({{10, 10}, {100, 16}}));
    // Heading to (185, -42) the straight line passes below (100, 0).
    agent.FindClosestCell({185, -42});  // not in a block: y < 0 rounds to row 0, still found
    EXPECT_THAT(find(agent, {10, 10}, {185, -42}), ArePoints({{10, 10}, {100, 0}, {185, -42}}));
    EXPECT_THAT(find(agent, {185, -42}, {10, 10}), ArePoints({{185, -42}, {100, 0}, {10, 10}}));
}

TEST_F(NavMeshAgent2DTest, BentCorridorTurnsAtTheInnerCorners) {
    // An S: along x, up, along x again.
    std::vector<Cell> cells =
        navfixtures::squares({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {3, 2}, {4, 2}});
    NavMeshAgent2D agent(cells, 500, 300, 100, 100);
    EXPECT_THAT(find(agent, {20, 50}, {480, 250}),
                ArePoints({{20, 50}, {200, 100}, {300, 200}, {480, 250}}));
    EXPECT_THAT(find(agent, {480, 250}, {20, 50}),
                ArePoints({{480, 250}, {300, 200}, {200, 100}, {20, 50}}));
    EXPECT_THAT(find(agent, {10, 50}, {290, 50}), ArePoints({{10, 50}, {290, 50}}));
}

TEST_F(NavMeshAgent2DTest, NoCellOrNoConnectionGivesNone) {
    // Two islands.
    std::vector<Cell> cells = navfixtures::squares({{0, 0}, {1, 0}, {4, 0}, {4, 1}});
    NavMeshAgent2D agent(cells, 500, 200, 100, 100);
    Path path = find(agent, {50, 50}, {450, 150}, false);
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(lines.empty());  // unreachable is silent

    find(agent, {50, 50}, {250, 50}, false);
    find(agent, {-500, 50}, {50, 50}, false);
    EXPECT_EQ(lines, (std::vector<std::string>{"no path", "no path"}));
}

TEST_F(NavMeshAgent2DTest, SearchGivesUpAfterAThousandClosedCells) {
    std::vector<Cell> longer = navfixtures::corridor(600);  // 1200 cells
    NavMeshAgent2D far(longer, 60000, 100, 100, 100);
    EXPECT_TRUE(find(far, {10, 50}, {59990, 50}, false).empty());

    std::vector<Cell> shorter = navfixtures::corridor(450);  // 900 cells
    NavMeshAgent2D near(shorter, 45000, 100, 100, 100);
    EXPECT_THAT(find(near, {10, 50}, {44990, 50}), ArePoints({{10, 50}, {44990, 50}}));
    std::vector<Cell*> corridor = near.GetCellPath();
    ASSERT_EQ(corridor.size(), 900u);
    EXPECT_EQ(corridor.front()->index(), 1);  // the start's cell, back to the end's
    EXPECT_EQ(corridor.back()->index(), 898);
}

TEST_F(NavMeshAgent2DTest, EachSearchStartsFromTheEndPosition) {
    std::vector<Cell> cells = navfixtures::corridor(3);
    NavMeshAgent2D agent(cells, 300, 100, 100, 100);
    // Cell 2 (lower triangle of the middle square) is crossed as a neighbour first ...
    find(agent, {10, 50}, {290, 50});
    ASSERT_NE(cells[2].m_arrivalWall, -1);
    // ... then is the end cell: its neighbours are costed from the end position, not through
    // an arrival wall left over from the last search.
    find(agent, {10, 50}, {190, 10});
    EXPECT_EQ(cells[2].m_arrivalWall, -1);
    EXPECT_EQ(cells[2].m_parent, nullptr);
    for (int side = 0; side < 3; ++side) {
        Cell* next = agent.GetCell(cells[2].GetLink(side));
        if (!next) continue;
        EXPECT_EQ(next->m_parent, &cells[2]);
        float distance = std::abs(cells[2].GetSide(side).SignedDistance({190, 10}));
        EXPECT_EQ(next->m_f, static_cast<int>(std::nearbyint(distance))) << "side " << side;
    }
}

TEST_F(NavMeshAgent2DTest, CheaperLaterRouteToAnOpenCellReplacesItsParent) {
    // Four squares round the vertex (100, 100), cells upper-left/lower-right of each diagonal:
    //   y 100..200:  5/4  7/6
    //   y   0..100:  1/0  3/2
    // The straight trip crosses 3, 6, 7, 4. The search leaves the end's cell 4 across y = 100
    // (35 away) before x = 100 (45 away), so the route through 1 and 0 opens the start's cell 3
    // first, at 156; the route through 7 and 6 reaches it later at 145 and must take it over,
    // or the path bends round (100, 100).
    std::vector<Cell> cells = navfixtures::squares({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    NavMeshAgent2D agent(cells, 200, 200, 100, 100);
    EXPECT_THAT(find(agent, {125, 95}, {55, 135}), ArePoints({{125, 95}, {55, 135}}));
    std::vector<int> corridor;
    for (const Cell* cell : agent.GetCellPath()) corridor.push_back(cell->index());
    EXPECT_EQ(corridor, (std::vector<int>{3, 6, 7, 4}));
    EXPECT_EQ(cells[3].m_f, 145);
}

// A point is a mesh vertex, the start or the end.
bool isCornerOrEnd(const std::vector<Cell>& cells, Vector2 p, Vector2 start, Vector2 end) {
    if (samePoint(p, start) || samePoint(p, end)) return true;
    for (const Cell& cell : cells) {
        for (int i = 0; i < 3; ++i) {
            if (samePoint(cell.GetVector(i), p)) return true;
        }
    }
    return false;
}

TEST_F(NavMeshAgent2DTest, RandomMeshesGiveBoundedPathsThroughVertices) {
    std::mt19937 random(20261226);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::pair<int, int>> squares;
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (random() % 4 != 0) squares.emplace_back(column, row);
            }
        }
        // Odd rounds move the corners, so sides are no longer square to the axes.
        auto warp = [round](Vector2 p) {
            if (round % 2 == 0) return p;
            unsigned h = static_cast<unsigned>(p.x * 7919 + p.y * 104729 + round * 31);
            return Vector2{p.x + static_cast<float>(h % 41) - 20,
                           p.y + static_cast<float>(h / 41 % 41) - 20};
        };
        std::vector<Cell> cells = navfixtures::squares(squares, 64, warp);
        NavMeshAgent2D agent(cells, 512, 512, 100, 100);
        std::uniform_real_distribution<float> coordinate(0, 512);
        for (int trip = 0; trip < 30; ++trip) {
            Vector2 start{coordinate(random), coordinate(random)};
            Vector2 end{coordinate(random), coordinate(random)};
            Path path;
            if (!agent.FindPath(start, end, path)) continue;
            ASSERT_GE(path.size(), 2u);
            EXPECT_THAT(path.front(), IsPoint(start));
            EXPECT_THAT(path.back(), IsPoint(end));
            EXPECT_LE(path.size(), agent.GetCellPath().size() + 2);
            for (Vector2 p : path) EXPECT_TRUE(isCornerOrEnd(cells, p, start, end)) << p.toString();
        }
    }
}

TEST_F(NavMeshAgent2DTest, ConstructCellLinksLogsEachCellItCannotLink) {
    std::vector<Cell> cells = {orderedCell({0, 0}, {100, 0}, {100, 100}),
                               orderedCell({0, 0}, {100, 100}, {0, 100}),
                               orderedCell({500, 500}, {600, 500}, {500, 600})};
    for (int i = 0; i < 3; ++i) cells[i].setIndex(i);
    NavMeshAgent2D::ConstructCellLinks(cells[0], std::span(cells).subspan(1));
    EXPECT_EQ(cells[0].GetLink(Triangle::SIDE_CA), 1);
    EXPECT_EQ(cells[1].GetLink(Triangle::SIDE_AB), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ERROR!!!currCell: index:0", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("can't Link Cell:index:2"), std::string::npos) << lines[0];
}

}  // namespace
