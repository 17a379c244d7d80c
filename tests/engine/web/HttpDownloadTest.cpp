#include "engine/web/HttpDownload.h"

#include <gtest/gtest.h>

#include <future>

#include "engine/storage/FileSystem.h"
#include "support/TempFolder.h"
#include "support/TestHttpServer.h"

namespace {

using engine::HttpDownload;
using engine::HttpDownloadResult;

class HttpDownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < 5000; ++i) content += std::to_string(i) + ",";
        engine::FileSystem::writeAllText(served / "big.txt", content);
    }

    HttpDownloadResult toFile(const std::filesystem::path& path) {
        std::promise<HttpDownloadResult> done;
        auto download = HttpDownload::toFile(
            server.url("big.txt"), path, [&](const HttpDownloadResult& r) { done.set_value(r); });
        return done.get_future().get();
    }

    HttpDownloadResult toMemory(engine::Bytes held, const std::string& path = "big.txt") {
        std::promise<HttpDownloadResult> done;
        auto download =
            HttpDownload::toMemory(server.url(path), std::move(held),
                                   [&](const HttpDownloadResult& r) { done.set_value(r); });
        return done.get_future().get();
    }

    testsupport::TempFolder served;
    testsupport::TempFolder local;
    std::string content;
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
    EXPECT_EQ(seen[0].range, "bytes=0-");
    EXPECT_EQ(seen[1].range, "bytes=1000-");
}

TEST_F(HttpDownloadTest, WholeFileAnswerReplacesWhatWasHeld) {
    auto target = local / "big.txt";
    engine::FileSystem::writeAllText(target, "stale bytes");
    server.setBehaviour("/big.txt", testsupport::TestHttpServer::Behaviour::wholeFile());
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

TEST_F(HttpDownloadTest, AnswerWithoutLengthNeverCountsAsComplete) {
    server.setBehaviour("/big.txt", testsupport::TestHttpServer::Behaviour::chunked());
    auto result = toMemory({});
    EXPECT_EQ(result.error, engine::WebError::None);
    EXPECT_EQ(result.contentLength, -1);
    EXPECT_EQ(engine::asText(result.bytes), content);
    EXPECT_FALSE(result.complete());
}

TEST_F(HttpDownloadTest, HandlerRunsOnTheWorkerThread) {
    std::promise<std::thread::id> where;
    auto download = HttpDownload::toMemory(
        server.url("big.txt"), {},
        [&](const HttpDownloadResult&) { where.set_value(std::this_thread::get_id()); });
    EXPECT_NE(where.get_future().get(), std::this_thread::get_id());
}

}  // namespace
