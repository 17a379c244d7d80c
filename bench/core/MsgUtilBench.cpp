/*
 * Compares sending an event by name through MsgUtil with calling the same delegates straight from
 * a vector, so the difference is the cost of the dispatch itself. Both benchmarks bind one
 * delegate per Ear, build the argument before the loop and report through perListener.
 */
#include <benchmark/benchmark.h>

#include <any>
#include <vector>

#include "core/MsgUtil.h"

namespace {

using Listener = MsgUtil::funcDelegate;

struct Ear {
    int heard = 0;
    void hear(const std::any&) { ++heard; }
};

// One event with 10, 100 and 1,000 listeners bound to objects, as components register them,
// beside the same delegates called from a plain vector. per_listener shows the growth.
constexpr int kSmall = 10;

// The delegates are bound to the addresses of the elements, so the vector must neither grow nor go
// away while they are in use.
std::vector<Listener> listenersOf(std::vector<Ear>& ears) {
    std::vector<Listener> listeners;
    for (Ear& ear : ears) listeners.push_back(Listener::bind(&ear, &Ear::hear));
    return listeners;
}

void perListener(benchmark::State& state, int count) {
    state.SetItemsProcessed(state.iterations() * count);
    // A rate turned upside down gives seconds per listener call: 1,000 events to 100 listeners in
    // 1 ms show as 10 ns.
    state.counters["per_listener"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MsgUtilCallFunc(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<Ear> ears(count);
    MsgUtil::reset();
    for (const Listener& listener : listenersOf(ears)) {
        MsgUtil::addEventListener("SKILL_COOLDOWN", listener);
    }
    const std::any arg = 1201;
    for (auto _ : state) MsgUtil::callFunc("SKILL_COOLDOWN", arg);
    benchmark::DoNotOptimize(ears.front().heard);
    // Drops the listeners while the ears they are bound to still exist.
    MsgUtil::reset();
    perListener(state, count);
}

void BM_PlainVectorOfListeners(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<Ear> ears(count);
    const std::vector<Listener> listeners = listenersOf(ears);
    const std::any arg = 1201;
    for (auto _ : state) {
        for (const Listener& listener : listeners) listener(arg);
    }
    benchmark::DoNotOptimize(ears.front().heard);
    perListener(state, count);
}

}  // namespace

BENCHMARK(BM_MsgUtilCallFunc)->Arg(kSmall)->Arg(kSmall * 10)->Arg(kSmall * 100);
BENCHMARK(BM_PlainVectorOfListeners)->Arg(kSmall)->Arg(kSmall * 10)->Arg(kSmall * 100);
