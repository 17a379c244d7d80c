/*
 * Measures two costs of the resource update: comparing a server list with the local list, and
 * rewriting the files that let a download resume. Both benchmarks begin with setUp, which points
 * the process-wide managers at a scratch folder and fills the local list. The same two helpers
 * make the names and checksums on both sides, so entry i matches its server line unless the two
 * are given different generations. Each benchmark removes its folder once the timed loop is over.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Bytes.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileSystem.h"
#include "resources/AutoUpdate.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/UrlManager.h"

namespace {

std::string fileName(int i) {
    return "ui/panel" + std::to_string(i / 500) + "/asset_" + std::to_string(i) + ".ab";
}

// Overwrites the end of a 32-character text with i * 7 + generation, so the length never changes.
// With i = 3 and generation 1 the tail is 22 and the text ends in "89abcd22"; generation 0 gives
// 21, a different checksum for the same file.
std::string md5Text(int i, int generation) {
    std::string md5 = "0123456789abcdef0123456789abcdef";
    auto tail = std::to_string(i * 7 + generation);
    md5.replace(md5.size() - tail.size(), tail.size(), tail);
    return md5;
}

std::filesystem::path setUp(int localEntries) {
    // The process id in the name keeps runs in separate processes from sharing a folder.
    auto folder =
        std::filesystem::temp_directory_path() / ("bench-autoupdate-" + std::to_string(::getpid()));
    engine::Log::setEcho(false);
    engine::Application::setPlatform(engine::Platform::Android);
    engine::Application::setStorageFolder(folder);
    UrlManager::reset();
    QOR_AutoUpdateUtil::reset();
    GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, "http://127.0.0.1:1/");
    engine::FileSystem::makeDirectories(folder / "MMOResources/Android");
    QOR_AutoUpdateUtil::createLocaleUpdateFile();
    FileVersionManager::reset();
    for (int i = 0; i < localEntries; ++i) {
        AutoUpdateVo vo;
        vo.file = fileName(i);
        // Generation 0 is the local baseline; a list line made with generation 1 counts as a
        // changed file.
        vo.md5 = md5Text(i, 0);
        vo.size = 1000 + i;
        vo.version = 100;
        FileVersionManager::addFileToLocalDic(vo);
    }
    return folder;
}

// A server list of n lines against a local list of the same n files, one in a hundred of them
// changed: the comparison that decides what to download.
void BM_CompareServerList(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto folder = setUp(count);
    std::vector<std::string> lines{"105"};
    for (int i = 0; i < count; ++i) {
        // Each line is name, checksum and size. For 3000 entries, i = 0, 100, ... 2900 get
        // generation 1, so 30 lines differ from the local list, and only in their checksum.
        lines.push_back(fileName(i) + "," + md5Text(i, i % 100 == 0 ? 1 : 0) + "," +
                        std::to_string(1000 + i));
    }
    for (auto _ : state) {
        auto comparison = AutoUpdate::compareList(lines, 105);
        benchmark::DoNotOptimize(comparison.items.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CompareServerList)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// One resume-file rewrite, as made every 20 finished downloads: "temp.bytes" with the pending
// lines, then "update.txt" from a local list of 30,000 entries.
void BM_ResumeFileRewrite(benchmark::State& state) {
    const int pendingCount = static_cast<int>(state.range(0));
    // The local list stays at 30,000 entries for every argument, so differences between the runs
    // come from the pending lines.
    auto folder = setUp(30000);
    std::map<std::string, std::string> pending;
    for (int i = 0; i < pendingCount; ++i) {
        pending["http://127.0.0.1:1/MMOResources/Android/" + fileName(i)] =
            fileName(i) + "," + md5Text(i, 1) + "," + std::to_string(1000 + i);
    }
    auto tempFile = folder / "MMOResources/Android/temp.bytes";
    for (auto _ : state) {
        // The text is built anew in each iteration, so its cost is counted together with both file
        // writes.
        auto text = AutoUpdate::resumeText(105, 20, pendingCount, pending);
        engine::AtomicFile::replace(tempFile, engine::asBytes(text));
        QOR_AutoUpdateUtil::saveAllFilesToLocale();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ResumeFileRewrite)->Arg(20)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
