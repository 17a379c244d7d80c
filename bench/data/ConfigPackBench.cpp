/*
 * Measures the configuration pack from raw bytes to a single value: inflating it, parsing one
 * large table, reading a cached number and starting up with or without parsing everything. The
 * pack and tables are generated here, so no game data is needed. The store is a singleton that
 * keeps its contents between benchmarks, hence the resets where a known state matters.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"

#include "core/MsgUtil.h"
#include "core/utility.h"
#include "data/CommonConfig.h"
#include "data/QOR_ConfigManager.h"
#include "support/TestPackWriter.h"
#include "engine/core/Log.h"

namespace {

// A table of about `bytes` bytes: rows of numbers, texts and a list, keyed by row id.
std::string tableOf(std::size_t bytes, int seed) {
    std::string json = "{";
    for (int row = 0; json.size() < bytes; ++row) {
        if (row > 0) json += ',';
        // The seed keeps row ids of different tables apart as long as a table has fewer than
        // 100,000 rows: seed 3, row 5 gives "300005".
        json += "\"" + std::to_string(seed * 100000 + row) + "\":{\"name\":\"item" +
                std::to_string(row) + "\",\"lv\":" + std::to_string(row % 90) +
                ",\"rate\":" + std::to_string(row % 7) + ".25,\"size\":[1,2,3],\"on\":true}";
    }
    return json + "}";
}

// 500 tables of 40 KB each: a 20 MB pack once inflated.
const engine::Bytes& bigPack() {
    // Built on the first call and kept for the whole run. Callers fetch it before their loops, so
    // writing the pack is never timed.
    static const engine::Bytes pack = [] {
        TestPackWriter writer;
        for (int i = 0; i < 500; ++i) writer.add("table_" + std::to_string(i), tableOf(40'000, i));
        return writer.pack();
    }();
    return pack;
}

void quiet() {
    engine::Log::setEcho(false);
}

}  // namespace

static void BM_UnpackPack20MB(benchmark::State& state) {
    quiet();
    const engine::Bytes& pack = bigPack();
    for (auto _ : state) benchmark::DoNotOptimize(utility::uncompressCustomPack(pack).size());
    // The rate refers to the nominal inflated size, 500 times 40,000 bytes, not to the packed
    // size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 20'000'000);
}
BENCHMARK(BM_UnpackPack20MB)->Unit(benchmark::kMillisecond);

static void BM_FirstParseOf2MBTable(benchmark::State& state) {
    quiet();
    const std::string table = tableOf(2'000'000, 1);
    const engine::Bytes bytes(table.begin(), table.end());
    QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        // Copying 2 MB back in is done with the clock paused, so that only the fetch of the table
        // is measured.
        store.objDic["big"] = bytes;
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.getJsonTable("big").get());
    }
}
BENCHMARK(BM_FirstParseOf2MBTable)->Unit(benchmark::kMillisecond);

static void BM_CachedGetInt(benchmark::State& state) {
    QOR_ConfigManager::reset();
    CommonConfig::reset();
    QOR_ConfigManager::getInstance().putTable(
        "common_cfg", engine::Json::parse(R"({"base_speed": {"value": 300}})"));
    // One call before the counter is read keeps the allocations of the first lookup out of the
    // average.
    CommonConfig::getBaseSpeed();
    const long before = allocations;
    for (auto _ : state) benchmark::DoNotOptimize(CommonConfig::getBaseSpeed());
    // The average over all iterations; a result of 0 means that the repeated read allocates
    // nothing.
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations - before) /
                                                       static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CachedGetInt)->Iterations(1'000'000);

// Start-up with the pack as it arrives: tables kept as bytes (lazy) or all parsed (eager).
static void BM_StartUp(benchmark::State& state) {
    quiet();
    const bool eager = state.range(0) != 0;
    const engine::Bytes& pack = bigPack();
    for (auto _ : state) {
        // These resets are inside the timing, so each iteration also pays for discarding what the
        // previous one loaded.
        QOR_ConfigManager::reset();
        MsgUtil::reset();
        QOR_ConfigManager& store = QOR_ConfigManager::getInstance();
        store.packArrived(&pack);
        if (eager) {
            // The names must match those given in bigPack.
            for (int i = 0; i < 500; ++i) store.getJsonTable("table_" + std::to_string(i));
        }
    }
    state.SetLabel(eager ? "eager" : "lazy");
}
BENCHMARK(BM_StartUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
