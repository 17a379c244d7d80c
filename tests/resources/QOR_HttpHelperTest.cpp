/*
 * Runs two HTTP download helpers against a loopback server and checks what they leave behind: one
 * writes into a file with a marker beside it, the other gathers bytes in memory and reports
 * through callbacks. The first fixture serves f.bin from one temporary folder and receives it in
 * another; the second adds a shared helper and records its callbacks. A test sets the server's
 * behaviour, starts a transfer, pumps completions until a condition holds, then reads the result
 * and the ranges the server saw.
 */
#include "resources/QOR_HttpHelper.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

#include <chrono>
#include <functional>
#include <thread>

#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"
#include "engine/web/WebRequest.h"
#include "resources/QOR_HttpHelper2.h"
#include "support/TempFolder.h"
#include "support/TestHttpServer.h"

namespace {

using Behaviour = testsupport::TestHttpServer::Behaviour;

class HttpHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::setMainThread();
        engine::Log::setEcho(false);
        QOR_FrameTimerManager::clear();
        // Joins "0;" to "2999;" into 13890 bytes (20 + 270 + 3600 + 10000), well above the largest
        // cut of 900 used below. The changing numbers make a join at a wrong offset visible.
        for (int i = 0; i < 3000; ++i) content += std::to_string(i) + ";";
        engine::FileSystem::writeAllText(served / "f.bin", content);
    }
    void TearDown() override { QOR_FrameTimerManager::clear(); }

    // Delivers finished transfers until the condition holds (real time bounds the loopback).
    static bool pumpUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine::WebRequest::pumpCompletions();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more after the loop, so a condition met just as the time ran out still
        // counts. The condition must therefore bear being repeated.
        return done();
    }
    std::string target() const {
        return engine::FileSystem::readAllText(local / "f.bin").value_or("<none>");
    }
    bool marked() const {
        return engine::FileSystem::exists(QOR_HttpHelper::markerOf(local / "f.bin"));
    }
    // Needs a request to have been made already: back() on an empty list is undefined.
    std::string lastRange() const { return server.requests().back().range; }

    // One transfer of the helper into local/f.bin.
    void fetch(QOR_HttpHelper& helper) {
        helper.AsyDownLoad(server.url("f.bin"));
        // A failed ASSERT leaves fetch alone, not the calling test, whose own checks still run
        // afterwards.
        ASSERT_TRUE(pumpUntil([&] { return helper.isDone(); }));
    }

    testsupport::TempFolder served;
    testsupport::TempFolder local;
    std::string content;
    // Declared after the folder whose path it takes, since members are built in declaration order.
    // Destruction runs in reverse, so the server goes before the folder it serves.
    testsupport::TestHttpServer server{served.path()};
};

TEST_F(HttpHelperTest, FileTransferEndsWithTheMarkerOnlyWhenUnfinished) {
    struct Case {
        const char* name;
        std::optional<Behaviour> behaviour;
        bool marker;
        bool whole;
    };
    // The third row is the unusual one: the bytes are all there, but without an announced length
    // the transfer still counts as unfinished and keeps its marker.
    const Case cases[] = {
        {"complete", std::nullopt, false, true},
        {"short body", Behaviour::cutAt(500), true, false},
        {"no length", Behaviour::chunked(), true, true},
        {"404", Behaviour::fail(404), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one path, and a file left with its marker by the row before would make
        // this fetch continue instead of asking from byte zero.
        std::filesystem::remove(local / "f.bin");
        std::filesystem::remove(QOR_HttpHelper::markerOf(local / "f.bin"));
        server.setBehaviour("/f.bin", c.behaviour.value_or(Behaviour{}));
        QOR_HttpHelper helper(local / "f.bin", {});
        fetch(helper);
        EXPECT_EQ(lastRange(), "bytes=0-");
        EXPECT_EQ(marked(), c.marker);
        EXPECT_EQ(target() == content, c.whole);
    }
}

TEST_F(HttpHelperTest, MarkedFileContinuesAfterItsBytes) {
    server.setBehaviour("/f.bin", Behaviour::cutAt(700));
    QOR_HttpHelper helper(local / "f.bin", {});
    fetch(helper);
    ASSERT_TRUE(marked());
    EXPECT_TRUE(helper.madeMarker());
    // The size is read from disk because the next range must follow what was really stored. If 700
    // bytes are held, the second request asks for "bytes=700-".
    std::size_t held = target().size();
    ASSERT_GT(held, 0u);

    server.setBehaviour("/f.bin", Behaviour{});
    fetch(helper);
    EXPECT_FALSE(helper.madeMarker()) << "the marker was there already";
    EXPECT_EQ(lastRange(), "bytes=" + std::to_string(held) + "-");
    EXPECT_EQ(target(), content);
    EXPECT_FALSE(marked());
}

TEST_F(HttpHelperTest, FileWithoutMarkerIsFetchedAfresh) {
    engine::FileSystem::writeAllText(local / "f.bin", "stale bytes of another copy");
    QOR_HttpHelper helper(local / "f.bin", {});
    fetch(helper);
    // Continuing from the 27 stale bytes would have asked for "bytes=27-".
    EXPECT_EQ(lastRange(), "bytes=0-");
    EXPECT_EQ(target(), content);
}

TEST_F(HttpHelperTest, AnswersThatDoNotContinueTheHeldBytesNeverSpliceTheFile) {
    for (auto behaviour : {Behaviour::rangeAtStart(), Behaviour::wholeFile()}) {
        // The 400 held bytes are correct and marked, so the helper has reason to continue.
        // Appending a body that starts at byte zero would give 14290 bytes instead of 13890.
        engine::FileSystem::writeAllText(local / "f.bin", content.substr(0, 400));
        engine::FileSystem::writeAllText(QOR_HttpHelper::markerOf(local / "f.bin"), "");
        server.setBehaviour("/f.bin", behaviour);
        QOR_HttpHelper helper(local / "f.bin", {});
        fetch(helper);
        EXPECT_EQ(target(), content);
        EXPECT_FALSE(marked());
    }
}

class HttpHelper2Test : public HttpHelperTest {
  protected:
    void start(const std::string& path = "f.bin") {
        helper->AsyDownLoad(
            server.url(path), [this](const engine::Bytes& bytes) { completed.push_back(bytes); },
            VoidCallback::withKey(engine::DelegateKey::named(this, "error"), [this] { ++errors; }));
    }
    // The failure has been posted to the frame timer and waits for its ticks.
    bool errorPosted() const {
        // The key holds the address of the current helper, so a test that replaces the helper must
        // do so before start, or it would wait on the wrong one.
        return QOR_FrameTimerManager::getInstance("default")->hasFunction(
            engine::DelegateKey::named(helper.get(), "onBackDown"));
    }

    std::shared_ptr<QOR_HttpHelper2> helper = QOR_HttpHelper2::create();
    std::vector<engine::Bytes> completed;
    int errors = 0;
};

TEST_F(HttpHelper2Test, CompleteAnswerReachesTheCompletionOnce) {
    start();
    ASSERT_TRUE(pumpUntil([&] { return !completed.empty(); }));
    EXPECT_EQ(engine::asText(completed.front()), content);
    EXPECT_EQ(helper->getText(), content);
    EXPECT_EQ(helper->loadedSize, static_cast<std::int32_t>(content.size()));
    EXPECT_EQ(errors, 0);
    // The answer was let go once its body was read; closing again finds none.
    LogCapture log;
    helper->closeStream();
    EXPECT_EQ(log.errors,
              (std::vector<std::string>{"response并没有获取到", "responseStream并没有获取到"}));
}

TEST_F(HttpHelper2Test, FailuresArriveThroughTheFrameTimerNotAtOnce) {
    for (auto behaviour : {Behaviour::fail(404), Behaviour::cutAt(300), Behaviour::chunked()}) {
        errors = 0;
        completed.clear();
        helper = QOR_HttpHelper2::create();
        server.setBehaviour("/f.bin", behaviour);
        start();
        ASSERT_TRUE(pumpUntil([&] { return errorPosted(); }));
        EXPECT_EQ(errors, 0);
        // The first tick passes without a call and the second delivers the error.
        QOR_FrameTimerManager::frameHandle();
        EXPECT_EQ(errors, 0);
        QOR_FrameTimerManager::frameHandle();
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(completed.empty());
        QOR_FrameTimerManager::clear();
    }
}

TEST_F(HttpHelper2Test, ReloadContinuesAfterTheBytesHeld) {
    server.setBehaviour("/f.bin", Behaviour::cutAt(900));
    start();
    ASSERT_TRUE(pumpUntil([&] { return errorPosted(); }));
    // The bytes of the cut answer stay in the helper, and reload turns their count into the range.
    // The completion then receives old and new bytes joined, not just the tail.
    std::size_t held = helper->getByte().size();
    ASSERT_GT(held, 0u);

    server.setBehaviour("/f.bin", Behaviour{});
    helper->reload();
    ASSERT_TRUE(pumpUntil([&] { return !completed.empty(); }));
    EXPECT_EQ(lastRange(), "bytes=" + std::to_string(held) + "-");
    EXPECT_EQ(engine::asText(completed.front()), content);
}

TEST_F(HttpHelper2Test, MisplacedRangeStartsAgainFromTheFirstByte) {
    server.setBehaviour("/f.bin", Behaviour::cutAt(900));
    start();
    ASSERT_TRUE(pumpUntil([&] { return errorPosted(); }));
    server.setBehaviour("/f.bin", Behaviour::rangeAtStart());
    helper->reload();
    ASSERT_TRUE(pumpUntil([&] { return !completed.empty(); }));
    EXPECT_EQ(engine::asText(completed.front()), content);
    // The last request starts at zero although bytes were held, so the helper gave them up rather
    // than join a body from the wrong place.
    EXPECT_EQ(lastRange(), "bytes=0-");
}

}  // namespace
