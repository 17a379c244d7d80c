#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "world/MapData.h"

namespace {

// A square map of version 4626, `cells` cells on a side of 30 pixels, covered by squares of
// 600 pixels split into two triangles each; written once per size by the game's writer.
const std::vector<std::uint8_t>& mapFile(int cells) {
    static std::map<int, std::vector<std::uint8_t>> files;
    std::vector<std::uint8_t>& bytes = files[cells];
    if (!bytes.empty()) return bytes;
    MapData map;
    map.gridXNum = map.gridYNum = static_cast<std::int32_t>(cells);
    map.cellWidth = map.cellHeight = 30;
    map.gridWidth = map.gridHeight = cells * 30;
    for (int row = 0; row < cells; ++row) {
        map.gridData.emplace_back(cells, 0);
        map.areaData.emplace_back(cells, row % 7);
    }
    // In world units, as the writer takes them.
    const int squares = cells * 30 / 600;
    for (int r = 0; r < squares; ++r) {
        for (int c = 0; c < squares; ++c) {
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
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(path);
    return bytes;
}

// The reference: the same bytes decoded into flat arrays and nothing more.
struct FlatMap {
    std::int32_t header[9];
    std::vector<std::int32_t> flags, areas, triangles, deleted;
};

void minimalParse(const std::vector<std::uint8_t>& bytes, FlatMap& out) {
    const std::uint8_t* at = bytes.data();
    auto i16 = [&] {
        std::int16_t v;
        std::memcpy(&v, at, 2);
        at += 2;
        return v;
    };
    auto i32 = [&] {
        std::int32_t v;
        std::memcpy(&v, at, 4);
        at += 4;
        return v;
    };
    for (std::int32_t& value : out.header) value = i16();
    const std::size_t cells = static_cast<std::size_t>(out.header[4]) * out.header[5];
    out.flags.resize(cells);
    out.areas.resize(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        out.flags[i] = at[0];
        out.areas[i] = at[1];
        at += 2;
    }
    out.triangles.resize(static_cast<std::size_t>(i32()) * 9);
    for (std::int32_t& value : out.triangles) value = i32();
    out.deleted.resize(static_cast<std::size_t>(i32()) * 2);
    for (std::int32_t& value : out.deleted) value = i32();
}

// Sides of 100, 316 and 1000 cells: 1x, 10x and 100x the cells and triangles.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMicrosecond);
}

// Items are cells, so the per-cell rate of both readers shows at every size.
void perCell(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}

void BM_ReadMap(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = mapFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MapData map;
        if (!map.read(bytes, true)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(map.nav.get());
    }
    perCell(state, bytes.size());
}
BENCHMARK(BM_ReadMap)->Apply(sizes);

void BM_ReadMapReference(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = mapFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FlatMap map;
        minimalParse(bytes, map);
        benchmark::DoNotOptimize(map.triangles.data());
    }
    perCell(state, bytes.size());
}
BENCHMARK(BM_ReadMapReference)->Apply(sizes);

}  // namespace
