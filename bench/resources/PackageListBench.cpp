#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"
#include "resources/FileVersionManager.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/UpdateResourceToSD.h"
#include "resources/UrlManager.h"

namespace {

// One progress-bar update per rendered frame at 30 frames per second.
constexpr double kFrameSeconds = 1.0 / 30;

std::string packageList(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "maps/s" + std::to_string(10000 + i / 400) + "/slice_" + std::to_string(i % 400) +
                ".webp?lv" + std::to_string(i % 5) + ",0123456789abcdef0123456789abcdef," +
                std::to_string(1000 + i) + "\r\n";
        if (i % 400 == 0) text += "maps/s" + std::to_string(10000 + i / 400) + ".mapData,m,10\n";
    }
    return text;
}

std::filesystem::path localFolder() {
    auto folder = std::filesystem::temp_directory_path() /
                  ("bench-packagelist-" + std::to_string(::getpid()));
    engine::Log::setEcho(false);
    engine::Application::setPlatform(engine::Platform::Android);
    engine::Application::setStorageFolder(folder);
    UrlManager::reset();
    QOR_AutoUpdateUtil::reset();
    engine::FileSystem::makeDirectories(folder / "MMOResources/Android");
    return folder;
}

// What the copy does per package-list entry besides the file copy itself: read the entry,
// register it, find which copy of it is newest, record it in the local list; then the one
// rewrite of "update.txt". Reported against the frame time at which the bar moves.
void BM_PackageListCopyBookkeeping(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto folder = localFolder();
    const std::string text = packageList(count);
    QOR_AutoUpdateUtil::createLocaleUpdateFile();
    double seconds = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        FileVersionManager::reset();
        auto items = UpdateResourceToSD::packageListItems(text, 456);
        for (const auto& item : items) {
            FileVersionManager::addFileToInlayDic(item.vo);
            benchmark::DoNotOptimize(UrlManager::isNewestFileInInlay(item.vo.file));
            FileVersionManager::addFileToLocalDic(item.vo);
        }
        benchmark::DoNotOptimize(QOR_AutoUpdateUtil::saveAllFilesToLocale());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.SetItemsProcessed(state.iterations() * count);
    // Frames of 1/30 s that one whole list takes.
    state.counters["frames_per_list"] =
        seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
    std::filesystem::remove_all(folder);
    FileVersionManager::reset();
}
BENCHMARK(BM_PackageListCopyBookkeeping)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
