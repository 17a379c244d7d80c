/*
 * Runs one transfer to its end on the calling thread with libcurl and turns the outcome into a
 * Result. run keeps the state in a Session on its stack, which libcurl's callbacks receive by
 * pointer: header lines supply the content range, body bytes first announce the headers and then
 * go to the data handler, and progress ticks watch for a stall. A handler's refusal or exception
 * is noted in the Session. Afterwards run chooses the error to report from those notes, libcurl's
 * code and the HTTP status.
 */
#include "engine/web/CurlTransfer.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// Built on first use, so initialisers in other files can call it; atomic because threads may set
// and read it at once.
std::atomic<double>& stallSetting() {
    static std::atomic<double> seconds{30.0};
    return seconds;
}

struct Session {
    // The handlers are held by reference and must outlive the transfer, which they do as run's own
    // parameters.
    const CurlTransfer::HeadersHandler& onHeaders;
    const CurlTransfer::DataHandler& onData;
    const CurlTransfer::ProgressHandler& onProgress;
    CURL* curl;
    double stallSeconds;
    CurlTransfer::Result result{};
    bool headersSeen = false;
    bool stoppedByHandler = false;
    // What a throwing handler said; the transfer fails with it.
    std::optional<std::string> handlerFailure{};
    bool stalled = false;
    std::uint64_t moved = 0;
    Clock::time_point lastMove = Clock::now();
};

// Runs a handler inside a libcurl callback. An exception must not unwind through libcurl's C
// frames: it is kept as the transfer's failure and `refused` tells libcurl to stop.
template <typename R, typename Fn>
R guarded(Session& s, R refused, Fn&& fn) noexcept {
    try {
        return fn();
    } catch (const std::exception& e) {
        // Copying the message can itself throw, and leaving this noexcept function would end the
        // program. An empty message still marks the failure.
        try {
            s.handlerFailure = e.what();
        } catch (...) {
            s.handlerFailure.emplace();
        }
    } catch (...) {
        s.handlerFailure.emplace();
    }
    return refused;
}

void ensureGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// At program load, on one thread and before the worker pool exists: libcurl and its TLS library
// then register their exit handlers first, so at exit the pool's workers are joined before those
// libraries are torn down, and no worker initialises them while the process exits.
const bool curlReadyAtLoad = (ensureGlobalInit(), true);

// Reports status and length once, at the first body byte or, for an answer without a body, after
// the transfer. By then redirects have been followed, so the status is the final one. The length
// stays -1 when the server gives none.
bool announceHeaders(Session& s) {
    if (s.headersSeen) return true;
    // Set before the handler runs, so a handler that throws is not called again.
    s.headersSeen = true;
    curl_easy_getinfo(s.curl, CURLINFO_RESPONSE_CODE, &s.result.status);
    curl_off_t length = -1;
    curl_easy_getinfo(s.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    s.result.contentLength = length;
    if (s.onHeaders && !s.onHeaders(s.result)) {
        s.stoppedByHandler = true;
        return false;
    }
    return true;
}

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.erase(0, 1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::size_t onHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
    auto& s = *static_cast<Session*>(user);
    return guarded(s, std::size_t{0}, [&] {
        std::string line(data, size * count);
        std::string lower;
        for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A new status line starts the headers of a redirected or continued answer afresh.
        if (lower.starts_with("http/")) s.result.contentRange.clear();
        // Matched in lower case but cut from the original line: "Content-Range: bytes 0-99/500"
        // loses its first 14 characters and, trimmed of the space and line end, gives "bytes
        // 0-99/500".
        if (lower.starts_with("content-range:")) s.result.contentRange = trimmed(line.substr(14));
        return size * count;
    });
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& s = *static_cast<Session*>(user);
    return guarded(s, std::size_t{0}, [&]() -> std::size_t {
        if (!announceHeaders(s)) return 0;
        // Without a data handler the bytes are dropped but counted as taken; returning fewer than
        // were offered makes libcurl fail the transfer.
        if (s.onData && !s.onData(reinterpret_cast<const std::uint8_t*>(data), size * count)) {
            s.stoppedByHandler = true;
            return 0;
        }
        return size * count;
    });
}

// True once no byte has moved either way for the stall limit.
bool stalled(Session& s, std::uint64_t moved) {
    auto now = Clock::now();
    // Tests for a difference, not growth, so counters that start again at a lower value also count
    // as movement.
    if (moved != s.moved) {
        s.moved = moved;
        s.lastMove = now;
        return false;
    }
    // A limit of zero or less turns the check off. With a limit of 30 and the last move at second
    // 10, a tick at 39 passes and one at 40 stops the transfer.
    if (s.stallSeconds <= 0 || now - s.lastMove < std::chrono::duration<double>(s.stallSeconds))
        return false;
    s.stalled = true;
    return true;
}

int onProgressTick(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t sent) {
    auto& s = *static_cast<Session*>(user);
    return guarded(s, 1, [&] {
        // A non-zero return makes libcurl abort. The stall check comes first, so it works without
        // a progress handler too.
        if (stalled(s, static_cast<std::uint64_t>(now + sent))) return 1;
        if (!s.onProgress) return 0;
        return s.onProgress(static_cast<std::uint64_t>(now), static_cast<std::uint64_t>(total)) ? 0
                                                                                                : 1;
    });
}

WebError kindOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return WebError::None;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return WebError::HostNotResolved;
        case CURLE_COULDNT_CONNECT:
            return WebError::ConnectFailed;
        case CURLE_OPERATION_TIMEDOUT:
            return WebError::Timeout;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return WebError::Interrupted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
            return WebError::Tls;
        case CURLE_ABORTED_BY_CALLBACK:
            return WebError::Aborted;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return WebError::Refused;
        default:
            return WebError::Other;
    }
}

// Needs options.range to be set. First 100 and second 199 give "100-199"; with no second value,
// "100-" asks for the rest.
std::string rangeHeader(const CurlTransfer::Options& o) {
    std::string text = std::to_string(o.range->first) + "-";
    if (o.range->second) text += std::to_string(*o.range->second);
    return text;
}

}  // namespace

CurlTransfer::Result CurlTransfer::run(const Options& options, const HeadersHandler& onHeaders,
                                       const DataHandler& onData,
                                       const ProgressHandler& onProgress) {
    ensureGlobalInit();
    CURL* curl = curl_easy_init();
    Session s{onHeaders, onData, onProgress, curl, options.stallSeconds};
    if (!curl) {
        s.result.error = WebError::Other;
        s.result.errorText = "cannot start a transfer";
        return s.result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, options.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the list above: a file URL may be requested directly, but a redirect cannot
    // lead to one.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for its timeouts, which does not work well with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgressTick);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &s);
    // Progress callbacks are off by default; without this neither the stall check nor the progress
    // handler would run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (options.timeoutSeconds > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(options.timeoutSeconds * 1000));
    std::string range;
    if (options.range) {
        range = rangeHeader(options);
        curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : options.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    if (options.postBody) {
        if (!options.contentType.empty())
            headers = curl_slist_append(headers, ("Content-Type: " + options.contentType).c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the body must live until the transfer
        // ends. The explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, options.postBody->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(options.postBody->size()));
    }
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) guarded(s, false, [&] { return announceHeaders(s); });
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &s.result.status);
    // A body callback that stops shows up as a write error; this reports a handler's refusal as
    // Aborted instead.
    if (code == CURLE_WRITE_ERROR && s.stoppedByHandler) code = CURLE_ABORTED_BY_CALLBACK;
    s.result.error = kindOf(code);
    if (code != CURLE_OK)
        s.result.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    // Checked first, since an exception or a stall reaches libcurl only as a stopped callback and
    // its own code would hide the cause.
    if (s.handlerFailure) {
        s.result.error = WebError::Other;
        s.result.errorText = "transfer handler failed: " + *s.handlerFailure;
    } else if (s.stalled) {
        s.result.error = WebError::Timeout;
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", options.stallSeconds);
        s.result.errorText = std::string("no byte received for ") + limit + " s";
    } else if (s.result.error == WebError::None && s.result.status >= 400) {
        // libcurl counts an answer such as 404 as a success, so its body has already gone to the
        // data handler by now.
        s.result.error = WebError::HttpStatus;
        s.result.errorText = "HTTP " + std::to_string(s.result.status);
    }
    // libcurl uses the list during the transfer without copying it, so it is freed only
    // afterwards.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return s.result;
}

double CurlTransfer::stallLimit() {
    return stallSetting().load();
}

void CurlTransfer::setStallLimit(double seconds) {
    stallSetting().store(seconds);
}

}  // namespace engine
