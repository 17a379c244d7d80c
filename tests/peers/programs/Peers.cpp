// peers [--package DIR] [-- COMMAND ARGS...]: starts the whole road's peers on 127.0.0.1 (the
// update server, the account service and the gateway with the game server behind it), writes
// the client's launch configuration naming them into the storage folder, then runs COMMAND
// and ends with its exit status; without a command it serves until interrupted. The launch
// configuration found there before is put back at the end.
#include <sys/wait.h>

#include <spawn.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"
#include "peers/RoadPeers.h"
#include "support/TempFolder.h"

extern char** environ;

namespace {

// A signal handler may portably write little more than a volatile sig_atomic_t, so the handler
// sets just this flag and main's waiting loop polls it.
volatile std::sig_atomic_t interrupted = 0;

void onSignal(int) {
    interrupted = 1;
}

// The launch configuration of the client, and what stood there before.
class LaunchConfig {
  public:
    // Members are initialised in declaration order, path_ before previous_, so the old text is
    // read from the right path and before the body overwrites it. Where no file stood, previous_
    // stays empty.
    explicit LaunchConfig(const std::string& text)
        : path_(engine::Application::storageFolder() / "TestConfig.txt"),
          previous_(engine::FileSystem::isFile(path_) ? engine::FileSystem::readAllText(path_)
                                                      : std::nullopt) {
        std::filesystem::create_directories(path_.parent_path());
        written_ = engine::FileSystem::writeAllText(path_, text);
    }
    // An empty previous_ means there was no file before, so the one written here is removed
    // instead of being left for the next start of the client.
    ~LaunchConfig() {
        if (previous_) {
            engine::FileSystem::writeAllText(path_, *previous_);
        } else {
            engine::FileSystem::remove(path_);
        }
    }
    // A copy would put the old text back a second time, at its own end of life.
    LaunchConfig(const LaunchConfig&) = delete;
    LaunchConfig& operator=(const LaunchConfig&) = delete;

    bool written() const { return written_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
    bool written_ = false;
};

// Runs the command to its end and gives its result in the shell's manner: its own exit status, 127
// if it could not be started, or 128 plus the signal number if a signal ended it, so SIGTERM (15)
// gives 143.
int runCommand(char** command) {
    pid_t child = 0;
    if (posix_spawnp(&child, command[0], nullptr, nullptr, command, environ) != 0) {
        std::fprintf(stderr, "peers: cannot run %s: %s\n", command[0], std::strerror(errno));
        return 127;
    }
    int status = 0;
    // EINTR means that a signal came while the child was still running. Waiting goes on, so the
    // peers and the launch configuration stay in place until the child has ended.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

constexpr const char* kUsage = "usage: peers [--package DIR] [-- COMMAND ARGS...]\n";

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path package = RPG_SAMPLE_PACKAGE;
    char** command = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--package" && i + 1 < argc) {
            package = argv[++i];
        } else if (arg == "--" && i + 1 < argc) {
            // argv ends with a null pointer, so its tail already has the form that posix_spawnp
            // needs.
            command = argv + i + 1;
            break;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!engine::FileSystem::isFile(package / "version")) {
        std::fprintf(stderr, "peers: no package at %s\n", package.c_str());
        return 1;
    }
    // Locals are destroyed in reverse order: the launch configuration is put back first, then the
    // peers go, and the folder they serve goes last.
    testsupport::TempFolder folder;
    peers::RoadPeers peers(folder.path(), package);
    if (!peers.ok()) {
        std::fprintf(stderr, "peers: cannot listen on 127.0.0.1\n");
        return 1;
    }
    LaunchConfig config(peers.launchConfig());
    if (!config.written()) {
        std::fprintf(stderr, "peers: cannot write %s\n", config.path().c_str());
        return 1;
    }
    std::printf(
        "peers: update server and account service at %s, gateway at 127.0.0.1:%d; "
        "launch configuration in %s\n",
        peers.address().c_str(), peers.road().port(), config.path().c_str());
    // The child writes to the same stdout, so this line is pushed out before the child starts,
    // even into a pipe.
    std::fflush(stdout);
    // With the default action a signal would end the process without running destructors, and the
    // old launch configuration would not come back.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    int status = 0;
    if (command) {
        status = runCommand(command);
    } else {
        while (!interrupted) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("peers: %d gateway connections, %d logins, %zu packets from the client\n",
                peers.road().gateway().connections(), peers.road().logins(),
                peers.road().gateway().received().size());
    return status;
}
