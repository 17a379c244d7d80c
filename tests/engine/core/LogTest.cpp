/*
 * Checks how engine::Log hands lines to its listeners: by type, across threads, through a filter,
 * and when a listener itself logs or removes another listener. The fixture makes the test's thread
 * the main one and adds a listener that copies each line into a vector, which the tests then read.
 * A line logged on another thread reaches that vector only through deliverPending(), so tests with
 * a worker join it first and deliver afterwards. The log's state is static and outlives a test, so
 * set-up and tear-down both clear the listeners.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace {

struct Line {
    std::string text;
    engine::LogType type;
};

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setMainThread();
        engine::Log::setEcho(false);
        // Old listeners go before the pending lines are delivered and the new one comes after, so
        // leftovers reach nobody and cannot upset the exact line counts.
        engine::Log::removeAllListeners();
        engine::Log::deliverPending();  // lines other tests left behind on worker threads
        engine::Log::addListener(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                lines.push_back({text, type});
            });
    }
    void TearDown() override {
        // The listener captures this, so it must be gone before the fixture is destroyed.
        engine::Log::removeAllListeners();
        engine::Log::setEcho(true);
    }
    std::vector<Line> lines;
};

TEST_F(LogTest, DeliversEachTypeToListeners) {
    engine::Log::info("a");
    engine::Log::warning("b");
    engine::Log::error("c");
    engine::Log::exception("d", "trace");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].type, engine::LogType::Log);
    EXPECT_EQ(lines[1].type, engine::LogType::Warning);
    EXPECT_EQ(lines[2].type, engine::LogType::Error);
    EXPECT_EQ(lines[3].type, engine::LogType::Exception);
}

TEST_F(LogTest, OffThreadLinesWaitForTheMainThread) {
    // The join guarantees that the line has been logged, so the empty vector below shows that it
    // is waiting, not that it is late.
    std::thread([] { engine::Log::error("from worker"); }).join();
    EXPECT_TRUE(lines.empty());
    engine::Log::deliverPending();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "from worker");
}

TEST_F(LogTest, ListenerThatLogsDoesNotRecurseForever) {
    engine::Log::addListener([](const std::string& text, const std::string&, engine::LogType) {
        engine::Log::error("again: " + text);
    });
    engine::Log::info("start");
    // The first line, then the listener's own line once; the line logged while delivering that
    // one stops there.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "again: start");
}

}  // namespace

namespace {

TEST_F(LogTest, ListenerRemovedDuringDeliveryIsNotCalledForThatLine) {
    std::vector<std::string> later;
    std::size_t laterId = 0;
    // Registered before the listener it removes, so on "drop" it acts before that one's turn.
    // laterId is captured by reference because it gets its value only after this lambda is made.
    std::size_t remover = engine::Log::addListener(
        [&](const std::string& text, const std::string&, engine::LogType) {
            if (text == "drop") engine::Log::removeListener(laterId);
        });
    laterId = engine::Log::addListener(
        [&](const std::string& text, const std::string&, engine::LogType) {
            later.push_back(text);
        });
    engine::Log::info("kept");
    engine::Log::info("drop");
    engine::Log::info("after");
    EXPECT_EQ(later, (std::vector<std::string>{"kept"}));
    engine::Log::removeListener(remover);
    ASSERT_EQ(lines.size(), 3u);  // the others still see every line
}

TEST_F(LogTest, FilterRewritesEveryLineBeforeListenersIncludingOffThreadOnes) {
    std::string trace;
    engine::Log::addListener([&](const std::string&, const std::string& stackTrace,
                                 engine::LogType) { trace = stackTrace; });
    engine::Log::setFilter([](std::string& text, std::string& stackTrace) {
        text = "[" + text + "]";
        stackTrace = "<" + stackTrace + ">";
    });
    engine::Log::exception("main", "at f");
    std::thread([] { engine::Log::info("worker"); }).join();
    engine::Log::deliverPending();
    // An empty filter turns rewriting off. Tear-down does not do this, so without it the filter
    // would carry over into later tests.
    engine::Log::setFilter({});
    engine::Log::info("plain");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "[main]");
    EXPECT_EQ(lines[1].text, "[worker]");
    EXPECT_EQ(lines[2].text, "plain");
    // The last line, "plain", overwrote the trace; a filter still in place would have left "<>".
    EXPECT_EQ(trace, "");
    EXPECT_EQ(lines[0].type, engine::LogType::Exception);
}

}  // namespace
