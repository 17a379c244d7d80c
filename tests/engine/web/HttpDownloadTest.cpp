/*
 * Downloads one file from a local HTTP server into a file or into memory and checks resuming,
 * refusals, aborts and failures. A worker does the transfer, and the result handler runs only when
 * WebRequest::pumpCompletions is called, so the fixture's helpers wait for the worker, pump, and
 * return the copied result. Bytes already held decide where the requested range starts, and the
 * server's behaviour for the path decides how it answers.
 */
#include "engine/web/HttpDownload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/WorkerPool.h"
#include "engine/storage/FileSystem.h"
#include "engine/web/CurlTransfer.h"
#include "engine/web/WebRequest.h"
#include "support/BusyWorkers.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "support/TestHttpServer.h"

namespace {

using engine::HttpDownload;
using engine::HttpDownloadResult;
using engine::WebRequest;

class HttpDownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Numbers from 0 to 4999 with commas make 23890 bytes. The text keeps changing along its
        // length, so a lost, repeated or misplaced block shows up when it is compared.
        for (int i = 0; i < 5000; ++i) content += std::to_string(i) + ",";
        engine::FileSystem::writeAllText(served / "big.txt", content);
    }

    HttpDownloadResult toFile(const std::filesystem::path& path) {
        HttpDownloadResult result;
        // The handler writes to result by reference. As result is declared first, it outlives the
        // download that holds the handler.
        auto download = HttpDownload::toFile(server.url("big.txt"), path,
                                             [&](const HttpDownloadResult& r) { result = r; });
        delivered(*download);
        return result;
    }

    HttpDownloadResult toMemory(engine::Bytes held, const std::string& path = "big.txt") {
        HttpDownloadResult result;
        auto download = HttpDownload::toMemory(server.url(path), std::move(held),
                                               [&](const HttpDownloadResult& r) { result = r; });
        delivered(*download);
        return result;
    }

    // Waits for the worker to finish, then runs the pump that calls the handler.
    static void delivered(const HttpDownload& download) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!download.isDone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(download.isDone());
        // The handler may destroy the download during this call, so the reference must not be used
        // afterwards. A failed ASSERT above leaves only this helper, and the caller then returns a
        // default result.
        WebRequest::pumpCompletions();
    }

    testsupport::TempFolder served;
    testsupport::TempFolder local;
    std::string content;
    // Declared after served, whose path it takes when it is constructed.
    testsupport::TestHttpServer server{served.path()};
};

TEST_F(HttpDownloadTest, CutBodyIsResumedByRangeIntoTheFile) {
    auto target = local / "dl/big.txt";
    server.setBehaviour("/big.txt", testsupport::TestHttpServer::Behaviour::cutAt(1000));
    auto first = toFile(target);
    EXPECT_FALSE(first.complete());
    EXPECT_EQ(first.error, engine::WebError::Interrupted);
    EXPECT_EQ(engine::FileSystem::length(target), 1000);

    server.setBehaviour("/big.txt", {});
    auto second = toFile(target);
    EXPECT_TRUE(second.complete()) << second.errorText;
    EXPECT_EQ(second.status, 206);
    EXPECT_EQ(engine::FileSystem::readAllText(target), content);
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    // Even a fresh download asks for a range, from byte 0. The second one starts at 1000, the
    // length the cut transfer left in the file.
    EXPECT_EQ(seen[0].range, "bytes=0-");
    EXPECT_EQ(seen[1].range, "bytes=1000-");
}

TEST_F(HttpDownloadTest, WholeFileAnswerReplacesWhatWasHeld) {
    auto target = local / "big.txt";
    engine::FileSystem::writeAllText(target, "stale bytes");
    server.setBehaviour("/big.txt", testsupport::TestHttpServer::Behaviour::wholeFile());
    // The 11 stale bytes make the client ask for a range, but status 200 brings the whole file, so
    // appending would leave those bytes in front of it.
    auto result = toFile(target);
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(engine::FileSystem::readAllText(target), content);

    auto memory = toMemory(engine::Bytes(5, 'x'));
    EXPECT_TRUE(memory.complete());
    EXPECT_EQ(engine::asText(memory.bytes), content);
}

TEST_F(HttpDownloadTest, MemoryDownloadAppendsAfterHeldBytes) {
    engine::Bytes held(content.begin(), content.begin() + 300);
    auto result = toMemory(held);
    EXPECT_TRUE(result.complete());
    // The count covers only what came over the network, 23890 - 300 = 23590, while the bytes
    // include the held part.
    EXPECT_EQ(result.received, content.size() - 300);
    EXPECT_EQ(engine::asText(result.bytes), content);
}

TEST_F(HttpDownloadTest, BadStatusLeavesHeldBytesAlone) {
    auto target = local / "kept.txt";
    engine::FileSystem::writeAllText(target, "kept");
    server.setBehaviour("/big.txt", testsupport::TestHttpServer::Behaviour::fail(404));
    auto result = toFile(target);
    EXPECT_EQ(result.error, engine::WebError::HttpStatus);
    EXPECT_EQ(result.status, 404);
    EXPECT_EQ(engine::FileSystem::readAllText(target), "kept");

    auto memory = toMemory(engine::Bytes{'a', 'b'}, "missing");
    EXPECT_FALSE(memory.complete());
    EXPECT_EQ(memory.bytes, (engine::Bytes{'a', 'b'}));
}

TEST_F(HttpDownloadTest, RangeThatDoesNotContinueWhatIsHeldIsRefusedUntouched) {
    // The client asks from byte 300 and gets a 206 that starts at byte 0. Appending it would
    // repeat the first 300 bytes, so the answer is refused and the held bytes stay as they were.
    server.setBehaviour("/big.txt", testsupport::TestHttpServer::Behaviour::rangeAtStart());
    auto target = local / "big.txt";
    engine::FileSystem::writeAllText(target, content.substr(0, 300));
    auto file = toFile(target);
    EXPECT_EQ(file.status, 206);
    EXPECT_EQ(file.error, engine::WebError::RangeMismatch);
    EXPECT_NE(file.errorText.find("bytes 0-"), std::string::npos) << file.errorText;
    EXPECT_EQ(engine::FileSystem::readAllText(target), content.substr(0, 300));

    engine::Bytes held(content.begin(), content.begin() + 300);
    auto memory = toMemory(held);
    EXPECT_EQ(memory.error, engine::WebError::RangeMismatch);
    EXPECT_EQ(engine::asText(memory.bytes), content.substr(0, 300));
    EXPECT_EQ(server.requests().back().range, "bytes=300-");
}

TEST_F(HttpDownloadTest, AnswerWithoutLengthNeverCountsAsComplete) {
    server.setBehaviour("/big.txt", testsupport::TestHttpServer::Behaviour::chunked());
    auto result = toMemory({});
    // No error is not enough to call a download complete: with no length to compare against, a
    // short body could not be told from a whole one.
    EXPECT_EQ(result.error, engine::WebError::None);
    EXPECT_EQ(result.contentLength, -1);
    EXPECT_EQ(engine::asText(result.bytes), content);
    EXPECT_FALSE(result.complete());
}

TEST_F(HttpDownloadTest, HandlerRunsInsideThePumpOnly) {
    int calls = 0;
    std::thread::id where;
    auto download =
        HttpDownload::toMemory(server.url("big.txt"), {}, [&](const HttpDownloadResult& result) {
            EXPECT_TRUE(result.complete());
            where = std::this_thread::get_id();
            ++calls;
        });
    delivered(*download);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    // A second pump must not deliver the same result again.
    WebRequest::pumpCompletions();
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpDownloadTest, HandlerMayDropItsOwnDownload) {
    std::unique_ptr<HttpDownload> download;
    auto captured = std::make_shared<int>(7);
    // Taken before the pointer moves into the handler, which then is its only owner, so expiry
    // shows exactly when the handler's captures are released.
    std::weak_ptr<int> watched = captured;
    bool capturesLived = false;
    download = HttpDownload::toMemory(
        server.url("big.txt"), {}, [&, captured = std::move(captured)](const HttpDownloadResult&) {
            download.reset();
            // Read through the weak handle: the capture itself
            // would be gone if the drop took the handler along.
            capturesLived = !watched.expired();
        });
    delivered(*download);
    EXPECT_FALSE(download);
    EXPECT_TRUE(capturesLived);
    EXPECT_TRUE(watched.expired()) << "released once the handler returned";
}

TEST_F(HttpDownloadTest, DroppedOrAbortedWhilePendingNeverTransfers) {
    int calls = 0;
    HttpDownloadResult aborted;
    {
        // Keeps the workers occupied so that both downloads stay queued. Dropping one and aborting
        // the other must then work without waiting for a worker to become free.
        testsupport::BusyWorkers busy;
        ASSERT_TRUE(busy.holding());
        auto dropped = HttpDownload::toMemory(server.url("big.txt"), {},
                                              [&](const HttpDownloadResult&) { ++calls; });
        auto stopped =
            HttpDownload::toMemory(server.url("big.txt"), engine::Bytes{'h', 'e', 'l', 'd'},
                                   [&](const HttpDownloadResult& result) { aborted = result; });
        dropped.reset();
        stopped->abort();
        EXPECT_TRUE(stopped->isDone()) << "a pending download ends at once";
        EXPECT_TRUE(busy.holding()) << "neither waited for a worker";
        WebRequest::pumpCompletions();
    }
    // An abort still reports to its handler and hands back the held bytes, while a dropped
    // download calls nothing.
    EXPECT_EQ(aborted.error, engine::WebError::Aborted);
    EXPECT_EQ(engine::asText(aborted.bytes), "held");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(engine::WorkerPool::shared().waiting(), 0u);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpDownloadTest, LocalWriteFailureHasItsOwnKind) {
    engine::FileSystem::writeAllText(local / "plain", "a file, not a folder");
    const std::vector<std::pair<std::string, std::filesystem::path>> cases = {
        {"full disk", local / "big.txt"},
        {"cannot open", local / "plain/big.txt"},
    };
    for (const auto& [name, target] : cases) {
        // A limit of 2000 bytes is below the 23890 of the body, so the first write fails part way.
        // The second case fails on opening, because its parent is a plain file. The limit ends
        // with each pass of the loop.
        testsupport::FileSizeLimit limit(2000);
        ASSERT_TRUE(limit.active());
        auto result = toFile(target);
        EXPECT_EQ(result.error, engine::WebError::LocalWrite) << name << ": " << result.errorText;
        EXPECT_NE(result.errorText.find(target.string()), std::string::npos) << name;
    }
}

TEST_F(HttpDownloadTest, StalledServerFailsAsTimedOut) {
    // The limit is static and so shared with other tests, which is why it is set back right after
    // the transfer. Left at 30 seconds, a stall would outlast the 10 seconds that delivered waits.
    engine::CurlTransfer::setStallLimit(0.3);
    server.setBehaviour("/big.txt", testsupport::TestHttpServer::Behaviour::stallAt(1000));
    auto result = toMemory({});
    engine::CurlTransfer::setStallLimit(30);
    EXPECT_EQ(result.error, engine::WebError::Timeout) << result.errorText;
    EXPECT_EQ(result.received, 1000u);
    EXPECT_EQ(engine::asText(result.bytes), content.substr(0, 1000));
}

}  // namespace
