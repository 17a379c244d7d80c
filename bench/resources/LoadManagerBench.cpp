/*
 * Measures the loader at its two busy points: queueing requests while another load is under way,
 * and pumping frames while many loads are unfinished. Both benchmarks work on the one LoadManager
 * instance and reset it before and after use, so no request leaks from one run into the next. The
 * first times only the Load calls; the second brings its bundles to a steady waiting state before
 * timing OnFrame.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/QOR_FrameTimerManager.h"
#include "engine/assets/BundlePacker.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "resources/LoadManager.h"

namespace {

void freshLoader() {
    engine::Log::setEcho(false);
    LoadManager::reset();
    QOR_FrameTimerManager::clear();
    engine::Time::useManualClock();
}

// Queues `count` bundles of mixed priorities behind one busy bundle load, so that every one
// waits and each append re-sorts the waiting list.
void BM_QueueWaitingRequests(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    // The names are made ahead of time so that building strings is not part of the measurement.
    for (int i = 0; i < count; ++i) names.push_back("file:///nowhere/b" + std::to_string(i));
    for (auto _ : state) {
        state.PauseTiming();
        freshLoader();
        auto& loader = LoadManager::getInstance();
        // This load has to come first: it occupies the loader, and the timed requests then pile up
        // behind it.
        loader.Load(LoadFileType::BUNDLE, "file:///nowhere/busy", {}, {}, 1, {}, {}, 0, true);
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) {
            // Priorities run 0 to 6 and start over, so request 7 has priority 0 again although
            // requests of higher numbers are already waiting.
            loader.Load(LoadFileType::BUNDLE, names[i], {}, {}, i % 7, {}, {}, 0, true);
        }
        benchmark::DoNotOptimize(loader.waitForLoading.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    // The two flags turn the count into seconds per request: 500 requests in an iteration of 1 ms
    // give 0.000002, which is 2 microseconds.
    state.counters["per_request_us"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    freshLoader();
}
BENCHMARK(BM_QueueWaitingRequests)->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

// One pump over `count` bundles in flight, each waiting for a dependency that never arrives.
void BM_OnFrameInFlight(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    freshLoader();
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/loadbench-XXXXXX";
    std::filesystem::path folder = mkdtemp(pattern);
    engine::BundleSource source;
    source.name = "b";
    auto bytes = *engine::BundlePacker::pack(source);
    std::map<std::string, std::vector<std::string>> dependencies;
    std::vector<std::string> urls;
    for (int i = 0; i < count; ++i) {
        auto path = folder / ("b" + std::to_string(i));
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before any load reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        urls.push_back("file://" + path.string());
        dependencies[urls.back()] = {"dep/never"};
    }
    LoadManager::m_AssetBundleManifest = std::make_shared<engine::BundleManifest>(dependencies);
    // The dependency gets a default-constructed record that nothing here fills in, which keeps the
    // bundles waiting.
    LoadManager::m_LoadedAssetBundles["dep/never"] = std::make_shared<LoadedAssetBundle>();
    auto& loader = LoadManager::getInstance();
    for (const auto& url : urls) {
        loader.LoadWithDep(LoadFileType::BUNDLE, url, {}, {}, 2, {}, {}, 5, true);
    }
    // File reads are waited for and 50 frames are pumped untimed, so the timed frames see requests
    // that have already settled.
    for (const auto& request : loader.loading) request->wwwObj()->waitForCompletion(10);
    for (int i = 0; i < 50; ++i) loader.OnFrame();
    for (auto _ : state) loader.OnFrame();
    // Must be read before freshLoader resets the loader; it shows how many requests were really in
    // flight, to set against the argument.
    state.counters["in_flight"] = static_cast<double>(loader.loading.size());
    freshLoader();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OnFrameInFlight)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
