/*
 * Measures how long a client process takes from spawn until it reports that its main scene runs.
 * The benchmark starts the peers once, then for each iteration empties the storage, writes the
 * launch configuration and spawns the client with its standard output on a pipe. The reading
 * helper blocks on that pipe until the reported line is whole, and that moment ends the measured
 * time. Only then is the child waited for, so clients never overlap.
 */
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/FileSystem.h"
#include "peers/RoadPeers.h"
#include "support/TempFolder.h"

extern char** environ;

namespace {

constexpr const char* kReached = "the main scene runs after";

// The client's line of the result, read from its standard output; empty when it ended without.
std::string resultLine(int output) {
    std::string text;
    char buffer[4096];
    // One read may end in the middle of the line, so the loop goes on until a newline follows the
    // marker; output before the marker is kept but ignored.
    while (text.find(kReached) == std::string::npos ||
           text.find('\n', text.find(kReached)) == std::string::npos) {
        const ssize_t got = read(output, buffer, sizeof buffer);
        if (got <= 0) return {};
        text.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t start = text.find(kReached);
    return text.substr(start, text.find('\n', start) - start);
}

// One client process from its start, with the login played, on fresh storage: the update road
// downloads the changed files each time. The time runs until the client says the main scene
// runs; its shutdown is not counted.
void BM_ClientProcessToRunningMainScene(benchmark::State& state) {
    testsupport::TempFolder folder;
    peers::RoadPeers peers(folder / "server", RPG_SAMPLE_PACKAGE);
    if (!peers.ok()) {
        state.SkipWithError("the peers cannot listen on 127.0.0.1");
        return;
    }
    const std::filesystem::path tmp = folder / "tmp";
    const std::filesystem::path storage = tmp / "rpgclient/storage";
    const std::string tmpSetting = "TMPDIR=" + tmp.string();
    std::string client = RPG_CLIENT, package = RPG_SAMPLE_PACKAGE;
    char login[] = "--login", account[] = "p03", packageOption[] = "--package";
    char* arguments[] = {client.data(), packageOption, package.data(), login, account, nullptr};
    std::vector<char*> environment{const_cast<char*>(tmpSetting.c_str())};
    // An inherited TMPDIR is left out so that the entry set above is the only one. The prefix is
    // seven characters with the equals sign, so "TMPDIR2=/x" is still passed on.
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).substr(0, 7) != "TMPDIR=") environment.push_back(*entry);
    environment.push_back(nullptr);
    double frames = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(storage);
        std::filesystem::create_directories(storage);
        engine::FileSystem::writeAllText(storage / "TestConfig.txt", peers.launchConfig());
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        pid_t child = 0;
        const auto start = std::chrono::steady_clock::now();
        const int spawned =
            posix_spawn(&child, arguments[0], &actions, nullptr, arguments, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its own write end: while it stays open, read never reports the end
        // of the output, and a client that dies early would hang the benchmark.
        close(pipeEnds[1]);
        const std::string line = spawned == 0 ? resultLine(pipeEnds[0]) : std::string();
        const auto reached = std::chrono::steady_clock::now();
        // Closed before the wait, so a client that is still writing cannot block on a full pipe
        // while the parent waits for its exit.
        close(pipeEnds[0]);
        if (spawned == 0) waitpid(child, nullptr, 0);
        if (line.empty()) {
            state.SkipWithError("the client did not reach the running main scene");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(reached - start).count());
        // The number follows the marker directly: "the main scene runs after 42 frames" gives 42.
        // Each iteration overwrites it, so the counter shows the last run.
        frames = std::stod(line.substr(std::string_view(kReached).size()));
    }
    state.counters["frames"] = frames;
}

BENCHMARK(BM_ClientProcessToRunningMainScene)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
