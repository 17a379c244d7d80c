/*
 * Times the map editor turning painted areas into a navigation mesh, on a generated map whose
 * areas each contain a hole. The editor and the benchmark share one map object, so the cells that
 * the editor produces are read back through it.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Log.h"
#include "tools/MapEditManager.h"
#include "world/MapData.h"

namespace {

constexpr int kCells = 1024;

// A 1024 x 1024 map of 20 walkable areas (5 columns, 4 rows) split by blocked borders, each
// with a blocked island of its own id in the middle.
std::shared_ptr<MapData> areasWithHoles() {
    auto map = std::make_shared<MapData>();
    map->gridXNum = map->gridYNum = kCells;
    map->cellWidth = map->cellHeight = 30;
    map->gridWidth = map->gridHeight = kCells * 30;
    // Everything starts blocked with area 0, and the loops below carve out the areas, so the gaps
    // between them stay blocked.
    map->gridData.assign(kCells, std::vector<std::int32_t>(kCells, 1));
    map->areaData.assign(kCells, std::vector<std::int32_t>(kCells, 0));
    const int width = kCells / 5;
    const int height = kCells / 4;
    for (int area = 0; area < 20; ++area) {
        // Areas are 204 by 256 cells before a margin of 4 on each side. Area 7 is in column 2, row
        // 1, and starts at x = 412, y = 260.
        const int x0 = area % 5 * width + 4;
        const int y0 = area / 5 * height + 4;
        for (int y = y0; y < y0 + height - 8; ++y) {
            for (int x = x0; x < x0 + width - 8; ++x) {
                // The hole covers 34 by 43 cells, from x0 + 68 and y0 + 85. Its ids 100 to 119
                // cannot clash with the areas' 1 to 20.
                const bool hole = x >= x0 + width / 3 && x < x0 + width / 2 &&
                                  y >= y0 + height / 3 && y < y0 + height / 2;
                map->gridData[y][x] = hole ? 1 : 0;
                map->areaData[y][x] = hole ? 100 + area : area + 1;
            }
        }
    }
    return map;
}

void BM_TraceAndTriangulate(benchmark::State& state) {
    engine::Log::setEcho(false);
    MapEditManager& editor = MapEditManager::Instance();
    editor.gShowNavMesh = false;
    const std::shared_ptr<MapData> map = areasWithHoles();
    editor.curMapData = map;
    for (auto _ : state) {
        editor.generateAreaBlock();
        editor.generateAreaPoly(2);
        benchmark::DoNotOptimize(map->cellVector.size());
    }
    // Both counters are read before the reset drops the editor's state.
    state.counters["cells"] = static_cast<double>(map->cellVector.size());
    state.counters["holes"] = static_cast<double>(editor.HolePointsSet.size());
    MapEditManager::reset();
}
BENCHMARK(BM_TraceAndTriangulate)->Unit(benchmark::kMillisecond);

}  // namespace
