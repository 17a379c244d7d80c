/*
 * Measures path search and cell lookup on one large grid of triangles. The grid is numbered and
 * linked at first use and then shared by the benchmarks here, and its construction stays outside
 * the timed loops. runFindPath first checks that a search gives the expected answer, and only then
 * times it.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "world/NavMeshAgent2D.h"

namespace {

constexpr int kSquares = 50;  // 50 x 50 squares of 100 pixels: 5,000 triangles
constexpr float kSize = 100;
constexpr int kMapSize = static_cast<int>(kSquares * kSize);

// Square (c, r) gives cells 2k (lower right) and 2k + 1 (upper left), k = c + r * kSquares.
std::vector<Cell> gridMesh() {
    std::vector<Cell> cells;
    cells.reserve(2 * kSquares * kSquares);
    for (int r = 0; r < kSquares; ++r) {
        for (int c = 0; c < kSquares; ++c) {
            engine::Vector2 p00{c * kSize, r * kSize}, p10{(c + 1) * kSize, r * kSize};
            engine::Vector2 p01{c * kSize, (r + 1) * kSize}, p11{(c + 1) * kSize, (r + 1) * kSize};
            cells.emplace_back(p00, p10, p11);
            cells.emplace_back(p00, p11, p01);
        }
    }
    // A cell's index equals its place in the vector: square (3, 2) has k = 103 and so holds cells
    // 206 and 207.
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].setIndex(static_cast<int>(i));
    auto at = [&](int c, int r, int half) -> Cell& { return cells[2 * (c + r * kSquares) + half]; };
    for (int r = 0; r < kSquares; ++r) {
        for (int c = 0; c < kSquares; ++c) {
            // Every inner edge is offered once. The two halves of a square share its diagonal, the
            // lower right half meets the next square on its right side, and the upper left half
            // meets the square above. The bounds checks leave the outer border unlinked.
            at(c, r, 0).CheckAndLink(at(c, r, 1));
            if (c + 1 < kSquares) at(c, r, 0).CheckAndLink(at(c + 1, r, 1));
            if (r + 1 < kSquares) at(c, r, 1).CheckAndLink(at(c, r + 1, 0));
        }
    }
    return cells;
}

struct Mesh {
    Mesh() : cells(gridMesh()), agent(cells, kMapSize, kMapSize, 100, 100) {
        engine::Log::setEcho(false);
    }
    // Members are initialised in the order of declaration, so cells has to stay ahead of agent,
    // which is built from it.
    std::vector<Cell> cells;
    NavMeshAgent2D agent;
};

Mesh& mesh() {
    static Mesh instance;
    return instance;
}

void runFindPath(benchmark::State& state, engine::Vector2 start, engine::Vector2 end,
                 bool expectFound) {
    Mesh& m = mesh();
    std::vector<engine::Vector2> path;
    path.reserve(64);
    if (m.agent.FindPath(start, end, path) != expectFound) {
        state.SkipWithError("unexpected search result");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.agent.FindPath(start, end, path));
    }
    state.counters["corners"] = static_cast<double>(path.size());
}

// Corner to corner the search reaches its cap of 1,000 closed cells first and answers none:
// the bound on any search over this mesh.
void BM_FindPathCornerToCorner(benchmark::State& state) {
    runFindPath(state, {10, 20}, {kMapSize - 10.0f, kMapSize - 20.0f}, false);
}
BENCHMARK(BM_FindPathCornerToCorner);

// The longest diagonal the cap still allows, with smoothing.
void BM_FindPathWithinReach(benchmark::State& state) {
    runFindPath(state, {10, 20}, {1190, 1180}, true);
}
BENCHMARK(BM_FindPathWithinReach);

void BM_FindClosestCell(benchmark::State& state) {
    Mesh& m = mesh();
    std::mt19937 random(7);
    // The range reaches 50 pixels past each side of the map, so some points lie outside the mesh.
    // The fixed seed repeats the same points on every run.
    std::uniform_real_distribution<float> coordinate(-50, kMapSize + 50.0f);
    std::vector<engine::Vector2> points(1'000'000);
    for (engine::Vector2& p : points) p = {coordinate(random), coordinate(random)};
    for (auto _ : state) {
        int found = 0;
        // Counting the hits gives each lookup a used result, so the compiler can't drop the calls.
        for (engine::Vector2 p : points) found += m.agent.FindClosestCell(p) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(points.size()));
}
BENCHMARK(BM_FindClosestCell)->Unit(benchmark::kMillisecond);

}  // namespace
