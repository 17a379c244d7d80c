#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ClientRun {
    int status = -1;
    std::string output;
};

// Runs the built client with the arguments (fixed test strings), standard error folded in.
ClientRun runClient(const std::string& arguments) {
    std::string command = std::string(RPG_BINARY_DIR) + "/client " + arguments + " 2>&1";
    ClientRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ClientOptionsTest, UnknownOptionsAndBadValuesGetTheUsageAndStatusTwo) {
    for (const char* arguments :
         {"--unknown", "--frames", "--frames abc", "--frames -1", "--frames 99999999999999999999",
          "--frames 5x", "--seconds inf", "--seconds nan", "--seconds -0.5", "--seconds 1e999",
          "--package", "--screenshot", "extra"}) {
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

}  // namespace
