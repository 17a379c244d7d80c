/*
 * Runs real transfers against a local HTTP server with handlers that throw, and checks that the
 * exception comes back as an ordinary failed result. libcurl is a C library, so an exception must
 * not unwind through its frames.
 */
#include "engine/web/CurlTransfer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/storage/FileSystem.h"
#include "support/TempFolder.h"
#include "support/TestHttpServer.h"

namespace {

using engine::CurlTransfer;

TEST(CurlTransferTest, ExceptionInAHandlerFailsTheTransferInsteadOfCrossingLibcurl) {
    testsupport::TempFolder dir;
    // The body is not empty, so the data and progress handlers have something to be called for.
    engine::FileSystem::writeAllText(dir / "a.txt", std::string(100000, 'a'));
    testsupport::TestHttpServer server{dir.path()};
    auto raise = [] { throw std::runtime_error("handler broke"); };
    struct Case {
        const char* name;
        CurlTransfer::HeadersHandler onHeaders;
        CurlTransfer::DataHandler onData;
        CurlTransfer::ProgressHandler onProgress;
    };
    // Each case sets one handler and leaves the other two null, so the failure can only come from
    // the handler it names.
    const std::vector<Case> cases = {
        {"headers",
         [&](const CurlTransfer::Result&) -> bool {
             raise();
             return true;
         },
         nullptr, nullptr},
        {"data", nullptr,
         [&](const std::uint8_t*, std::size_t) -> bool {
             raise();
             return true;
         },
         nullptr},
        {"progress", nullptr, nullptr,
         [&](std::uint64_t, std::uint64_t) -> bool {
             raise();
             return true;
         }},
    };
    CurlTransfer::Options options;
    options.url = server.url("a.txt");
    for (const auto& c : cases) {
        CurlTransfer::Result result;
        EXPECT_NO_THROW(result = CurlTransfer::run(options, c.onHeaders, c.onData, c.onProgress))
            << c.name;
        // The exception's own message has to survive in the error text, next to the general error
        // kind.
        EXPECT_EQ(result.error, engine::WebError::Other) << c.name;
        EXPECT_NE(result.errorText.find("handler broke"), std::string::npos)
            << c.name << ": " << result.errorText;
    }
}

}  // namespace
