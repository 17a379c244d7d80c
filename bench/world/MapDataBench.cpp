#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "world/MapData.h"

namespace {

// A 1000 x 1000-cell map of version 4626 with 5,000 triangles, written once by the game's writer.
std::vector<std::uint8_t> bigMapFile() {
    MapData map;
    map.gridXNum = 1000;
    map.gridYNum = 1000;
    map.cellWidth = 30;
    map.cellHeight = 30;
    map.gridWidth = 30000;
    map.gridHeight = 30000;
    for (int row = 0; row < 1000; ++row) {
        map.gridData.emplace_back(1000, 0);
        map.areaData.emplace_back(1000, row % 7);
    }
    // Triangles in world units, as the writer takes them: 50 x 50 squares of 6 units.
    for (int r = 0; r < 50; ++r) {
        for (int c = 0; c < 50; ++c) {
            float x = c * 6.0f, y = r * 6.0f;
            map.cellVector.emplace_back(engine::Vector2{x, y}, engine::Vector2{x + 6, y},
                                        engine::Vector2{x + 6, y + 6});
            map.cellVector.emplace_back(engine::Vector2{x, y}, engine::Vector2{x + 6, y + 6},
                                        engine::Vector2{x, y + 6});
        }
    }
    std::filesystem::path path = std::filesystem::temp_directory_path() / "bench_map_4626.mpt";
    engine::Log::setEcho(false);
    map.save(path.string());
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(path);
    return bytes;
}

void BM_ReadMap1000x1000(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bigMapFile();
    for (auto _ : state) {
        MapData map;
        if (!map.read(bytes, true)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(map.nav.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes.size()));
}
BENCHMARK(BM_ReadMap1000x1000)->Unit(benchmark::kMillisecond);

}  // namespace
