#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "TestGateway.h"
#include "net/GameConnection.h"

namespace {

void waitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) std::_Exit(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ConnectionStatus status() {
    return GameConnection::Instance().context().Status();
}

// Ends the process without the quit road while the socket thread is still alive: static
// teardown has to stop it before the pools and queues it posts into are gone.
[[noreturn]] void exitWithTheThreadAlive(bool dropFirst) {
    nettest::TestGateway gateway;
    GameConnection::Intervals intervals;
    intervals.pass = std::chrono::milliseconds(1);
    GameConnection::Instance().SetIntervals(intervals);
    GameConnection::Instance().Connect("127.0.0.1", gateway.port());
    if (!gateway.accept()) std::_Exit(3);
    waitUntil([] { return status() == ConnectionStatus::eConnected; });
    if (dropFirst) {
        gateway.closeClient();
        waitUntil([] { return status() == ConnectionStatus::eDisconnected; });
    }
    std::exit(0);
}

// Each case runs in a freshly started copy of this binary, so the static objects are made in
// the order the client makes them.
TEST(NetworkExitTest, ExitWithTheSocketThreadAliveEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithTheThreadAlive(true), ::testing::ExitedWithCode(0), "") << "after a drop";
    EXPECT_EXIT(exitWithTheThreadAlive(false), ::testing::ExitedWithCode(0), "") << "connected";
}

}  // namespace
