#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace {

struct ClientRun {
    int status = -1;
    std::string output;
};

// Runs a built program with the arguments (fixed test strings); its output is what the
// redirection leaves on standard output.
ClientRun runProgram(const std::string& program, const std::string& arguments,
                     const std::string& redirection) {
    std::string command =
        std::string(RPG_BINARY_DIR) + "/" + program + " " + arguments + " " + redirection;
    ClientRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The client with standard error folded in.
ClientRun runClient(const std::string& arguments) {
    return runProgram("client", arguments, "2>&1");
}

// Asked for, the usage goes to standard output with status 0; for a wrong option, to standard
// error alone with status 2.
TEST(ClientOptionsTest, HelpPrintsTheUsageOnStandardOutput) {
    for (const char* program : {"client", "peers"}) {
        const std::string usage = std::string("usage: ") + program;
        ClientRun help = runProgram(program, "--help", "2>/dev/null");
        EXPECT_EQ(help.status, 0) << program;
        EXPECT_EQ(help.output.find(usage), 0u) << program << ": " << help.output;
        ClientRun wrong = runProgram(program, "--unknown", "2>/dev/null");
        EXPECT_EQ(wrong.status, 2) << program;
        EXPECT_EQ(wrong.output, "") << program;
        EXPECT_NE(runProgram(program, "--unknown", "2>&1 >/dev/null").output.find(usage),
                  std::string::npos)
            << program;
    }
}

TEST(ClientOptionsTest, UnknownOptionsAndBadValuesGetTheUsageAndStatusTwo) {
    for (const char* arguments :
         {"--unknown", "--frames", "--frames abc", "--frames -1", "--frames 99999999999999999999",
          "--frames 5x", "--seconds inf", "--seconds nan", "--seconds -0.5", "--seconds 1e999",
          "--package", "--screenshot", "--login", "--login ''", "extra"}) {
        ClientRun run = runClient(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.output.find("usage: client"), std::string::npos) << arguments;
    }
}

TEST(ClientOptionsTest, GoodOptionsRunTheSamplePackage) {
    ClientRun run = runClient("--frames 2 --seconds 0.5");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("usage"), std::string::npos);
}

// Without peers to log in to, a run with a login stops at its limit and says so.
TEST(ClientOptionsTest, ALoginThatNeverReachesTheMainSceneEndsWithStatusOne) {
    ClientRun run = runClient("--login p03 --frames 3");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("the main scene did not come up after 3 frames"), std::string::npos)
        << run.output;
}

// The error exits after start-up shut the main loop down like a good run, so that the scenes do
// not outlive the loop in static teardown (the sanitizer builds report it; a plain build may
// crash).
TEST(ClientOptionsTest, ErrorExitsAfterStartUpEndCleanly) {
    testsupport::TempFolder folder;
    std::ofstream(folder / "file") << "x";
    std::filesystem::create_directories(folder / "empty package");
    const std::string screenshotUnderAFile =
        "--frames 2 --screenshot '" + (folder / "file" / "out.png").string() + "'";
    const std::string packageWithoutScenes =
        "--frames 2 --package '" + (folder / "empty package").string() + "'";
    for (const std::string& arguments : {screenshotUnderAFile, packageWithoutScenes}) {
        ClientRun run = runClient(arguments);
        EXPECT_EQ(run.status, 1) << arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << arguments << run.output;
    }
}

}  // namespace
