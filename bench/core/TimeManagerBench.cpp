/*
 * Times the two UTC clock reads of the shared TimeManager; the millisecond benchmark sets a server
 * time once, before its loop, and the other sets none.
 */
#include <benchmark/benchmark.h>

#include "core/TimeManager.h"

// The socket thread reads it every 20 ms.
static void BM_NowUtcTimeMS(benchmark::State& state) {
    TimeManager& t = TimeManager::Instance();
    t.UpdateServerTime(1'800'000'000);
    for (auto _ : state) benchmark::DoNotOptimize(t.NowUtcTimeMS());
}
BENCHMARK(BM_NowUtcTimeMS);

static void BM_NowUtcTime(benchmark::State& state) {
    TimeManager& t = TimeManager::Instance();
    for (auto _ : state) benchmark::DoNotOptimize(t.NowUtcTime());
}
BENCHMARK(BM_NowUtcTime);
