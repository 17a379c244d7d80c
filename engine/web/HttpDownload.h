#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Bytes.h"
#include "engine/web/WebError.h"

namespace engine {

class WorkerJob;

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

// A resumable download by byte range on the engine's worker pool. It asks for the bytes after
// what is already held; a 206 answer that continues there is appended, a 200 answer replaces
// what was held, any other answer fails without touching it. The handler runs on the main
// thread inside WebRequest::pumpCompletions(); it may drop its own download. Dropping a download
// cancels it without waiting, and its handler is not called.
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

    // The result is ready; its handler runs at the next pump.
    bool isDone() const;
    // Stops the transfer; the handler then gets the kind Aborted unless everything had arrived.
    void abort();

  private:
    // What the worker shares with the download; it outlives a dropped download.
    struct Transfer;

    HttpDownload(std::shared_ptr<Transfer> transfer, Handler onDone);

    std::shared_ptr<Transfer> transfer_;
    // Shared with the pump, which holds it while the handler runs.
    std::shared_ptr<Handler> handler_;
    std::shared_ptr<WorkerJob> job_;
};

}  // namespace engine
