/*
 * Times the start of a frame, with the manual clock moved a thirtieth of a second before each one.
 */
#include <benchmark/benchmark.h>

#include "engine/time/Time.h"

static void BM_BeginFrame(benchmark::State& state) {
    engine::Time::useManualClock();
    for (auto _ : state) {
        engine::Time::advanceManualClock(1.0 / 30);
        engine::Time::beginFrame();
    }
    benchmark::DoNotOptimize(engine::Time::frameCount());
}
BENCHMARK(BM_BeginFrame);
