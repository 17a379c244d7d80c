/*
 * Sets the cost of a StringCache hit against building a comparable text from scratch, both in time
 * and in heap allocations. The hit benchmarks first fill the shared cache with exactly the keys
 * their loop asks for, and only then note the allocation counter. That order matters: a reading
 * taken before the filling would charge the first-time building to the loop.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "data/LanUtil.h"
#include "resources/StringCache.h"

namespace {

// Heap allocations per iteration of the timed loop.
void countAllocations(benchmark::State& state, long before) {
    // Divides the growth of the shared counter by the iterations: 3000 allocations over 1000
    // iterations report as 3.
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations - before) /
                                                       static_cast<double>(state.iterations()));
}

}  // namespace

// Number texts of floating combat numbers: served from the memo after the first call.
static void BM_GetNumStrHit(benchmark::State& state) {
    StringCache& cache = StringCache::getInstance();
    // Fills in the 1000 numbers 0, 1237, ... 1235763, the same ones the loop cycles through, so no
    // timed call is a first request.
    for (int i = 0; i < 1000; ++i) cache.getNumStr(i * 1237);
    int i = 0;
    long before = allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.getNumStr((i++ % 1000) * 1237).data());
    }
    countAllocations(state, before);
}
BENCHMARK(BM_GetNumStrHit);

static void BM_NumberTextBuiltEachTime(benchmark::State& state) {
    int i = 0;
    long before = allocations;
    for (auto _ : state) {
        // The offset makes every text nine digits long, which fits the inline buffer of the common
        // standard libraries, so this loop mostly measures the digit conversion.
        std::string text = std::to_string((i++ % 1000) * 1237 + 100'000'000);
        benchmark::DoNotOptimize(text.data());
    }
    countAllocations(state, before);
}
BENCHMARK(BM_NumberTextBuiltEachTime);

static void BM_GetCacheStringHit(benchmark::State& state) {
    StringCache& cache = StringCache::getInstance();
    cache.getCacheString("skill_tip_1021", StringCache::LINK_STR_Format,
                         {"{1} deals {2} damage to {3} targets", "Thunder", "1250", "3"});
    long before = allocations;
    for (auto _ : state) {
        // The argument list is written out on a hit as well, so whatever building it costs is part
        // of the measured hit.
        benchmark::DoNotOptimize(
            cache
                .getCacheString("skill_tip_1021", StringCache::LINK_STR_Format,
                                {"{1} deals {2} damage to {3} targets", "Thunder", "1250", "3"})
                .data());
    }
    countAllocations(state, before);
}
BENCHMARK(BM_GetCacheStringHit);

static void BM_GetCacheStringNumberedHit(benchmark::State& state) {
    StringCache& cache = StringCache::getInstance();
    // The loop takes level modulo 200, so it never leaves the levels filled in here.
    for (int level = 0; level < 200; ++level) {
        cache.getCacheString(StringCache::EXP, level, StringCache::LINK_STR_Profile,
                             {"exp_", "level"});
    }
    int level = 0;
    long before = allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache
                                     .getCacheString(StringCache::EXP, level++ % 200,
                                                     StringCache::LINK_STR_Profile,
                                                     {"exp_", "level"})
                                     .data());
    }
    countAllocations(state, before);
}
BENCHMARK(BM_GetCacheStringNumberedHit);

static void BM_FormattedTextBuiltEachTime(benchmark::State& state) {
    long before = allocations;
    for (auto _ : state) {
        // Uses the same template and arguments as BM_GetCacheStringHit, so the gap between the two
        // results is what the cache saves.
        std::string text =
            LanUtil::formateStr({"{1} deals {2} damage to {3} targets", "Thunder", "1250", "3"});
        benchmark::DoNotOptimize(text.data());
    }
    countAllocations(state, before);
}
BENCHMARK(BM_FormattedTextBuiltEachTime);
