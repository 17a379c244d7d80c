#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Bytes.h"
#include "engine/web/WebError.h"

namespace engine {

// One blocking libcurl transfer on the calling thread, shared by the web request and the
// download classes. Only http, https and file addresses are spoken; TLS checks stay on.
class CurlTransfer {
  public:
    struct Options {
        std::string url;
        std::optional<Bytes> postBody;
        std::string contentType;
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<std::pair<std::uint64_t, std::optional<std::uint64_t>>> range;
        double timeoutSeconds = 0;  // 0: none
        // No byte received or sent for this long fails the transfer as timed out; 0: no limit.
        double stallSeconds = stallLimit();
    };
    struct Result {
        WebError error = WebError::None;
        std::string errorText;
        long status = 0;
        std::int64_t contentLength = -1;
        std::string contentRange;
    };
    // Called before the first body byte (and once more at the end for an empty body) with the
    // answer's status, announced length and content range; false stops the transfer.
    using HeadersHandler = std::function<bool(const Result& headers)>;
    using DataHandler = std::function<bool(const std::uint8_t* data, std::size_t size)>;
    using ProgressHandler = std::function<bool(std::uint64_t received, std::uint64_t total)>;

    // A handler that throws fails the transfer (kind Other, the exception's text).
    static Result run(const Options& options, const HeadersHandler& onHeaders,
                      const DataHandler& onData, const ProgressHandler& onProgress);

    // The stall limit of transfers created from now on; 30 s by default.
    static double stallLimit();
    static void setStallLimit(double seconds);
};

}  // namespace engine
