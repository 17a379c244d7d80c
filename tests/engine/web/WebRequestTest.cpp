/*
 * Drives WebRequest end to end against a local HTTP server that serves a temporary folder, and
 * against file and package addresses that read the same folder. A test creates a request,
 * configures it, and usually hands it to finished(), which sends it and waits for its end.
 * Completion callbacks are a separate step: they run from pumpCompletions(), so tests that count
 * calls pump by hand. The package folder, the stall limit and the log echo are set through static
 * calls rather than per request, and the tests that change the last two put them back.
 */
#include "engine/web/WebRequest.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/WorkerPool.h"
#include "engine/storage/FileSystem.h"
#include "support/BusyWorkers.h"
#include "support/TempFolder.h"
#include "support/TestHttpServer.h"

namespace {

using engine::WebError;
using engine::WebRequest;

// The byte at index i is 'a' + i % 26, so index 10 holds 'k'. A slice taken at a wrong offset
// therefore differs from the expected text, unless the shift is a multiple of 26.
std::string makeContent(std::size_t size) {
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

class WebRequestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::FileSystem::writeAllText(dir / "file.txt", content);
        engine::FileSystem::writeAllText(dir / "pkg/data.bin", "package bytes");
    }

    // Options such as a timeout or a range have to be set before this call, because it sends at
    // once. A failed wait is recorded without stopping the test, and the same request comes back
    // so results can be read in one expression.
    std::shared_ptr<WebRequest> finished(std::shared_ptr<WebRequest> request) {
        request->send();
        EXPECT_TRUE(request->waitForCompletion(10));
        return request;
    }

    // Declaration order matters: the server is built from dir.path(), so the folder has to exist
    // first, and reverse destruction ends the server before the folder.
    testsupport::TempFolder dir;
    std::string content = makeContent(100000);
    testsupport::TestHttpServer server{dir.path()};
};

TEST_F(WebRequestTest, GetsHttpFileAndPackageAddresses) {
    engine::WebRequest::setPackageFolder(dir / "pkg");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {server.url("file.txt"), content},
        {"file://" + (dir / "file.txt").string(), content},
        {"package://data.bin", "package bytes"},
    };
    for (const auto& [url, expected] : cases) {
        auto request = finished(WebRequest::get(url));
        EXPECT_FALSE(request->hasError()) << url << ": " << request->error();
        EXPECT_EQ(request->text(), expected) << url;
        EXPECT_EQ(request->downloadedBytes(), expected.size()) << url;
        EXPECT_FLOAT_EQ(request->progress(), 1.0f);
    }
    EXPECT_EQ(finished(WebRequest::get(server.url("file.txt")))->responseCode(), 200);
}

TEST_F(WebRequestTest, RefusesPackageNamesThatLeaveTheFolder) {
    engine::Log::setEcho(false);
    engine::WebRequest::setPackageFolder(dir / "pkg");
    // The name points at a file SetUp really wrote, one level above the package folder, so the
    // expected Refused cannot be mistaken for a missing file.
    auto request = finished(WebRequest::get("package://../file.txt"));
    EXPECT_EQ(request->errorKind(), WebError::Refused);
    EXPECT_TRUE(request->bytes().empty());
    engine::Log::setEcho(true);
}

TEST_F(WebRequestTest, ErrorKindsTellFailuresApart) {
    server.setBehaviour("/gone", testsupport::TestHttpServer::Behaviour::fail(404));
    server.setBehaviour("/slow", testsupport::TestHttpServer::Behaviour::delay(1000));
    server.setBehaviour("/file.txt", testsupport::TestHttpServer::Behaviour::stallAt(500));
    // Only the stalled transfer gets a short stall limit, so a slow machine cannot turn the
    // other answers into stalls.
    struct Case {
        std::string url;
        WebError kind;
        // The stalled case passes 0 here as well, so its Timeout has to come from the stall limit,
        // while the slow case gets its Timeout from 0.2 here.
        double timeout = 0;
        double stallLimit = 30;
    };
    const std::vector<Case> cases = {
        {server.url("missing.txt"), WebError::HttpStatus},
        {server.url("gone"), WebError::HttpStatus},
        {"http://host-that-does-not-exist.invalid/x", WebError::HostNotResolved},
        {"http://127.0.0.1:1/x", WebError::ConnectFailed},
        {server.url("slow"), WebError::Timeout, 0.2},
        {server.url("file.txt"), WebError::Timeout, 0, 0.3},
        {"ftp://127.0.0.1/x", WebError::Refused},
    };
    for (const auto& c : cases) {
        // The limit is shared by all transfers, so it is set before each send and put back to 30
        // after the loop.
        engine::CurlTransfer::setStallLimit(c.stallLimit);
        auto request = WebRequest::get(c.url);
        request->setTimeout(c.timeout);
        finished(request);
        EXPECT_EQ(request->errorKind(), c.kind) << c.url << ": " << request->error();
        EXPECT_FALSE(request->error().empty()) << c.url;
    }
    engine::CurlTransfer::setStallLimit(30);
    EXPECT_EQ(finished(WebRequest::get(server.url("gone")))->responseCode(), 404);
}

TEST_F(WebRequestTest, FormPostKeepsFieldOrderAndRawPostKeepsBytes) {
    server.setReply("/api", "ok");
    engine::WebForm form;
    // The names are not in alphabetical order, so a form that sorted its fields would fail. The
    // values hold a space, '&', '=' and non-ASCII bytes, which have to survive encoding.
    form.add("zeta", "1 2");
    form.add("alpha", "a&b=c");
    form.add("mid", "\xE4\xBD\xA0");
    EXPECT_EQ(finished(WebRequest::postForm(server.url("api"), form))->text(), "ok");
    // The zero in the middle would cut the body to two bytes if it were handled as a C string.
    engine::Bytes jpeg = {0xFF, 0xD8, 0x00, 0x01, 0xFF, 0xD9};
    finished(WebRequest::postBytes(server.url("api?charid=7"), jpeg, "image/jpeg"));

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].formFields, form.fields());
    EXPECT_EQ(seen[1].body, std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(seen[1].contentType, "image/jpeg");
    EXPECT_EQ(seen[1].query, "charid=7");
}

TEST_F(WebRequestTest, ByteRangeGetsTheSlice) {
    auto request = WebRequest::get(server.url("file.txt"));
    // Both ends are inclusive: 10 to 19 is ten bytes, the same as substr(10, 10).
    request->setRange(10, 19);
    finished(request);
    EXPECT_EQ(request->responseCode(), 206);
    EXPECT_EQ(request->text(), content.substr(10, 10));
    EXPECT_EQ(server.requests().back().range, "bytes=10-19");
}

TEST_F(WebRequestTest, CompletionRunsInsideThePumpOnly) {
    auto request = WebRequest::get(server.url("file.txt"));
    int calls = 0;
    request->onCompleted([&](WebRequest& done) {
        EXPECT_TRUE(done.isDone());
        ++calls;
    });
    finished(request);
    // The request is already done here, yet its callback has not run. The second pump below shows
    // that it is delivered once.
    EXPECT_EQ(calls, 0);
    WebRequest::pumpCompletions();
    EXPECT_EQ(calls, 1);
    WebRequest::pumpCompletions();
    EXPECT_EQ(calls, 1);
}

TEST_F(WebRequestTest, PendingRequestDroppedOrAbortedEndsWithoutWaitingOrSending) {
    int calls = 0;
    // Declared outside the block so the request is still alive when its callback is pumped after
    // the workers are released.
    std::shared_ptr<WebRequest> aborted;
    {
        testsupport::BusyWorkers busy;
        ASSERT_TRUE(busy.holding());
        auto dropped = WebRequest::get(server.url("file.txt"));
        dropped->onCompleted([&](WebRequest&) { ++calls; });
        dropped->send();
        aborted = WebRequest::get(server.url("file.txt"));
        aborted->onCompleted([&](WebRequest&) { ++calls; });
        aborted->setPriority(WebRequest::Priority::High);
        aborted->send();
        // Gives up the test's own reference while the request is still queued. With abort() on the
        // other one, waiting() must fall to zero although no worker became free.
        dropped.reset();
        aborted->abort();
        EXPECT_TRUE(aborted->isDone()) << "a pending request ends at once";
        EXPECT_EQ(aborted->errorKind(), WebError::Aborted);
        EXPECT_EQ(engine::WorkerPool::shared().waiting(), 0u);
        EXPECT_TRUE(busy.holding()) << "neither waited for a worker";
    }
    WebRequest::pumpCompletions();
    EXPECT_EQ(calls, 1) << "the aborted one only";
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebRequestTest, DroppedRequestGetsNoCallbackAndAbortEnds) {
    server.setBehaviour("/slow", testsupport::TestHttpServer::Behaviour::delay(500));
    int calls = 0;
    {
        auto dropped = WebRequest::get(server.url("slow"));
        dropped->onCompleted([&](WebRequest&) { ++calls; });
        dropped->send();
    }
    auto aborted = WebRequest::get(server.url("slow"));
    aborted->send();
    aborted->abort();
    // No worker is held back here, so the abort may meet a running transfer. The test waits for
    // the end instead of expecting it at once.
    ASSERT_TRUE(aborted->waitForCompletion(10));
    EXPECT_EQ(aborted->errorKind(), WebError::Aborted);
    WebRequest::pumpCompletions();
    EXPECT_EQ(calls, 0);
}

}  // namespace
