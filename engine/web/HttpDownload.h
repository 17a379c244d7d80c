#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Bytes.h"
#include "engine/web/WebError.h"

namespace engine {

struct HttpDownloadResult {
    long status = 0;
    // As announced by the server; -1 when it announced none.
    std::int64_t contentLength = -1;
    // Body bytes taken by this transfer.
    std::uint64_t received = 0;
    WebError error = WebError::None;
    std::string errorText;
    // Memory downloads: everything held, earlier bytes included.
    Bytes bytes;

    // The answer announced its length and all of it arrived.
    bool complete() const {
        return error == WebError::None && contentLength >= 0 &&
               received == static_cast<std::uint64_t>(contentLength);
    }
};

// A resumable download by byte range on its own worker. It asks for the bytes after what is
// already held; a 206 answer is appended, a 200 answer replaces what was held, any other status
// fails without touching it. The handler runs on the worker thread: it must only hand its
// result on (post it to the main thread).
class HttpDownload {
  public:
    using Handler = std::function<void(const HttpDownloadResult&)>;

    // Continues the file from its current length (a missing file starts at 0).
    static std::unique_ptr<HttpDownload> toFile(std::string url, std::filesystem::path path,
                                                Handler onDone);
    // Continues after `held`.
    static std::unique_ptr<HttpDownload> toMemory(std::string url, Bytes held, Handler onDone);

    ~HttpDownload();
    HttpDownload(const HttpDownload&) = delete;
    HttpDownload& operator=(const HttpDownload&) = delete;

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    void abort() { aborted_.store(true); }

  private:
    HttpDownload(std::string url, Handler onDone);
    void start(std::function<HttpDownloadResult()> body);

    std::string url_;
    Handler onDone_;
    std::atomic<bool> aborted_{false};
    std::atomic<bool> done_{false};
    std::thread worker_;
};

}  // namespace engine
