#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/LogWriter.h"
#include "core/RemoteLogSender.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/storage/FileSystem.h"

// Main-thread cost of one log line with the daily file on and UDP off; the writes themselves
// happen on the writer's thread and are waited for outside the timing.
static void BM_LogLineToDailyFile(benchmark::State& state) {
    auto folder = std::filesystem::temp_directory_path() / "rpg_bench_remote_log";
    engine::FileSystem::remove(folder);
    engine::Application::setStorageFolder(folder);
    engine::Log::setMainThread();
    engine::MainLoop::reset();
    RemoteLogSender::reset();
    RemoteLogSender::applyOpenLog("file");
    engine::GameObject::create("remote")->addComponent<RemoteLogSender>();
    engine::MainLoop::runFrame();
    const std::string line = "entity 1042 entered the scene at (1520, 880) after 3 retries";
    for (auto _ : state) engine::Log::info(line);
    LogWriter::getInstance().waitUntilWritten();
    engine::MainLoop::reset();
    LogWriter::reset();
    engine::FileSystem::remove(folder);
}
BENCHMARK(BM_LogLineToDailyFile)->Iterations(10000)->Unit(benchmark::kMicrosecond);
