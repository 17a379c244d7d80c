#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Bytes.h"
#include "engine/web/CurlTransfer.h"
#include "engine/web/WebError.h"
#include "engine/web/WebForm.h"

namespace engine {

class WorkerJob;

// One web request run on the engine's worker pool, taken in order of priority. The main thread
// polls it (isDone, progress) or awaits it, and its completion callback runs on the main thread
// inside pumpCompletions(), which the main loop calls once per frame. Dropping the last handle
// cancels the transfer without waiting for it. Addresses: http(s)://, file:// and
// package://name (a file of the package folder, checked by the path validator). A routine can
// wait for it with waitFor(request).
class WebRequest : public std::enable_shared_from_this<WebRequest>, public AsyncOperation {
  public:
    enum class Priority { Low, Normal, High };
    using Completion = std::function<void(WebRequest&)>;

    static std::shared_ptr<WebRequest> get(std::string url);
    static std::shared_ptr<WebRequest> postForm(std::string url, const WebForm& form);
    static std::shared_ptr<WebRequest> postBytes(
        std::string url, Bytes body, std::string contentType = "application/octet-stream");
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Settings, before send().
    void setRange(std::uint64_t from, std::optional<std::uint64_t> to = std::nullopt);
    void setHeader(std::string name, std::string value);
    void setTimeout(double seconds);
    void setPriority(Priority priority);
    void onCompleted(Completion completion);

    void send();
    // Stops the transfer; the request then completes with the kind Aborted.
    void abort();
    // Blocks the caller (tests, synchronous loads); false when the time ran out first.
    bool waitForCompletion(double timeoutSeconds) const;

    const std::string& url() const { return url_; }
    bool isDone() const override;
    float progress() const;
    std::uint64_t downloadedBytes() const;
    // The rest reads the finished request: empty or zero while it runs.
    long responseCode() const;
    WebError errorKind() const;
    bool hasError() const { return errorKind() != WebError::None; }
    std::string error() const;
    const Bytes& bytes() const;
    std::string text() const;

    // Runs the completion callbacks of requests and the handlers of downloads finished since the
    // last call (main thread).
    static void pumpCompletions();
    // Folder that package:// addresses read from.
    static void setPackageFolder(std::filesystem::path folder);
    static std::filesystem::path packageFolder();

  private:
    // What the worker fills in; it outlives a dropped request until the worker lets go.
    struct Transfer;

    explicit WebRequest(std::string url);
    // Completes the request on the calling (main) thread without a transfer.
    void finishHere(WebError error, std::string text);

    std::string url_;
    Priority priority_ = Priority::Normal;
    Completion completion_;
    bool started_ = false;
    std::shared_ptr<Transfer> transfer_;
    std::shared_ptr<WorkerJob> job_;
};

}  // namespace engine
