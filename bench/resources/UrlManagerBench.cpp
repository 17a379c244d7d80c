/*
 * Measures how long it takes to decide which copy of a resource file to use and to get its
 * address. fillLists fills the package, local and server lists so that one chosen copy wins for
 * every name, and resolveEach then walks through those names after a warm-up. The last benchmark
 * makes the same decision but joins the address itself, which shows the price without the memo.
 * All of them report heap allocations per call beside the time.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#define ALLOCATION_COUNTER_SHARED
#include "bench/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/StringCache.h"
#include "resources/UrlManager.h"

namespace {

// Names the list whose entry is meant to win in fillLists.
enum class Copy { Package, Local, Server };

// Map slices of many maps: every list holds `count` files; the copy asked for decides which
// list entry wins.
std::vector<std::string> fillLists(int count, Copy copy) {
    FileVersionManager::reset();
    UrlManager::reset();
    StringCache::reset();
    engine::Log::setEcho(false);
    engine::Application::setPackageFolder("/pkg");
    engine::Application::setStorageFolder("/store");
    GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, "http://update.example/");
    std::vector<std::string> names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        AutoUpdateVo vo;
        // Gives 400 distinct slices per map and never repeats a name. For i = 1234 the map is 1234
        // / 400 = 3, the first slice number 1234 % 20 = 14 and the second 61 % 20 = 1:
        // "maps/s10003/slice_14_1.webp".
        vo.file = "maps/s" + std::to_string(10000 + i / 400) + "/slice_" + std::to_string(i % 20) +
                  "_" + std::to_string(i / 20 % 20) + ".webp";
        vo.md5 = "0123456789abcdef0123456789abcdef";
        vo.version = 5;
        // The package entry is added while the version is still 5, so the later changes to vo do
        // not reach it.
        FileVersionManager::addFileToInlayDic(vo);
        // For Package the local list stays empty and the server entry equals the package one.
        // Otherwise the local entry has version 6 and beats the package's 5.
        if (copy != Copy::Package) {
            vo.version = 6;
            FileVersionManager::addFileToLocalDic(vo);
        }
        // Changed only after the local entry was added, so the local list keeps the old checksum
        // and disagrees with the server list, which makes the server copy win.
        if (copy == Copy::Server) vo.md5 = "fedcba9876543210fedcba9876543210";
        FileVersionManager::modelUpdateListDic.emplace(vo.file, vo);
        names.push_back(vo.file);
    }
    return names;
}

void resolveEach(benchmark::State& state, Copy copy) {
    auto names = fillLists(static_cast<int>(state.range(0)), copy);
    // The first request of each name builds its address; later ones are served from the memo.
    for (const auto& name : names) UrlManager::GetRealResourcesRootPath(name, false);
    std::size_t i = 0;
    // Read after the warm-up, so allocations made while building the addresses are left out.
    long before = allocations;
    for (auto _ : state) {
        // The result is held by value, so producing its strings counts towards both the time and
        // the allocations.
        UrlStruct url = UrlManager::GetRealResourcesRootPath(names[i], false);
        benchmark::DoNotOptimize(url.rsUrl.data());
        // Wraps by comparison to avoid a division in the timed loop. The names must not be empty,
        // which the arguments used here guarantee.
        if (++i == names.size()) i = 0;
    }
    state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(allocations - before) /
                                                       static_cast<double>(state.iterations()));
}

}  // namespace

static void BM_GetRealResourcesRootPathPackage(benchmark::State& state) {
    resolveEach(state, Copy::Package);
}
// The work per call is the same at each size, so a rise in time shows what larger tables cost in
// lookups.
BENCHMARK(BM_GetRealResourcesRootPathPackage)->Arg(5'000)->Arg(50'000)->Arg(200'000);

// Local and server copies also write their log line ("使用本地路径:" + name) on every call.
static void BM_GetRealResourcesRootPathLocal(benchmark::State& state) {
    resolveEach(state, Copy::Local);
}
BENCHMARK(BM_GetRealResourcesRootPathLocal)->Arg(5'000)->Arg(50'000)->Arg(200'000);

static void BM_GetRealResourcesRootPathServer(benchmark::State& state) {
    resolveEach(state, Copy::Server);
}
BENCHMARK(BM_GetRealResourcesRootPathServer)->Arg(5'000)->Arg(50'000)->Arg(200'000);

// What the memo saves: the same choice with the address built anew on every call.
static void BM_ResourceAddressBuiltEachTime(benchmark::State& state) {
    auto names = fillLists(static_cast<int>(state.range(0)), Copy::Package);
    // Fetched once outside the loop, leaving the choice of copy and one string join to be timed.
    // The package root is the right one because the lists are filled for Copy::Package.
    const std::string root = UrlManager::GetInlayFilePath();
    std::size_t i = 0;
    long before = allocations;
    for (auto _ : state) {
        std::int32_t copy = UrlManager::isNewestFileInInlay(names[i]);
        std::string url = root + names[i];
        benchmark::DoNotOptimize(copy);
        benchmark::DoNotOptimize(url.data());
        if (++i == names.size()) i = 0;
    }
    state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(allocations - before) /
                                                       static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ResourceAddressBuiltEachTime)->Arg(5'000)->Arg(50'000)->Arg(200'000);
