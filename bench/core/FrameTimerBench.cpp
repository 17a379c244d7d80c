#include <benchmark/benchmark.h>

#include <deque>

#include "core/QOR_FrameTimerManager.h"

namespace {

using Callback = QOR_FrameTimer::OnTick0;

struct Worker {
    int runs = 0;
    void onFrame() { ++runs; }
    Callback callback() { return Callback::bind(this, &Worker::onFrame); }
};

constexpr int kEntries = 2000;
constexpr int kChurn = 200;

// Delays as the client uses them: every tick, a few ticks, seconds and long waits.
int delayOf(int i) {
    static const int delays[] = {1, 1, 1, 0, 2, 5, 10, 60, 1000};
    return delays[i % std::size(delays)];
}

// One "default" group of 2,000 entries of mixed delays, pumped like the fixed step.
void BM_PumpDefaultGroup(benchmark::State& state) {
    QOR_FrameTimerManager::clear();
    std::deque<Worker> workers(kEntries);
    auto group = QOR_FrameTimerManager::getInstance("default");
    for (int i = 0; i < kEntries; ++i) group->add("entry", delayOf(i), 0, workers[i].callback());
    for (auto _ : state) QOR_FrameTimerManager::frameHandle();
    state.counters["entries"] = static_cast<double>(group->size());
    QOR_FrameTimerManager::clear();
}
BENCHMARK(BM_PumpDefaultGroup)->Unit(benchmark::kMicrosecond);

// The same pump with 200 removes and 200 adds at every tick, the group staying at 2,000
// entries: 100 callbacks are removed and added again before the tick (their entries revive),
// 100 leave and 100 others come back after their entries have gone.
void BM_PumpWithChurn(benchmark::State& state) {
    QOR_FrameTimerManager::clear();
    constexpr int kRing = kEntries + kChurn / 2;
    std::deque<Worker> workers(kRing);
    auto group = QOR_FrameTimerManager::getInstance("default");
    for (int i = 0; i < kEntries; ++i) group->add("entry", delayOf(i), 0, workers[i].callback());
    int head = 0;  // live entries are the kEntries workers from head on, round the ring
    for (auto _ : state) {
        for (int i = 0; i < kChurn / 2; ++i) {
            Worker& w = workers[(head + kChurn / 2 + i * 17) % kRing];
            group->remove(w.callback());
            group->add("entry", delayOf(i), 0, w.callback());
        }
        for (int i = 0; i < kChurn / 2; ++i) {
            group->remove(workers[(head + i) % kRing].callback());
            const int back = (head + kEntries + i) % kRing;
            group->add("entry", delayOf(back), 0, workers[back].callback());
        }
        head = (head + kChurn / 2) % kRing;
        QOR_FrameTimerManager::frameHandle();
    }
    state.counters["entries"] = static_cast<double>(group->size());
    QOR_FrameTimerManager::clear();
}
BENCHMARK(BM_PumpWithChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
