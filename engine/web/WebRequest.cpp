/*
 * Runs one GET or POST on the worker pool and gathers the whole answer in memory. Options are
 * filled in before send(), which maps package addresses to local files and queues a job sharing
 * the Transfer state. The worker updates atomic counters as data arrives, then stores the result,
 * posts the completion and sets the done flag. Result getters return empty values until that flag
 * is set, and the completion waits for pumpCompletions().
 */
#include "engine/web/WebRequest.h"

#include <atomic>
#include <mutex>

#include "engine/core/AwaitFlag.h"
#include "engine/core/WorkerJob.h"
#include "engine/storage/PathValidator.h"
#include "engine/web/WebJobs.h"

namespace engine {
namespace {

constexpr std::string_view kPackageScheme = "package://";

// Guarded by a lock because the folder is one process-wide setting. It starts as the working
// directory at first use.
struct PackageFolder {
    std::mutex lock;
    std::filesystem::path folder = std::filesystem::current_path();
};

PackageFolder& packageFolderSetting() {
    static PackageFolder setting;
    return setting;
}

// Maps to the pool's numeric priority; Normal equals the 0 that HttpDownload uses for its jobs.
int rank(WebRequest::Priority priority) {
    switch (priority) {
        case WebRequest::Priority::Low:
            return -1;
        case WebRequest::Priority::Normal:
            return 0;
        case WebRequest::Priority::High:
            return 1;
    }
    return 0;
}

std::optional<std::string> resolvePackageUrl(const std::string& url) {
    auto path =
        PathValidator::resolve(WebRequest::packageFolder(), url.substr(kPackageScheme.size()));
    if (!path) return std::nullopt;
    return "file://" + path->string();
}

}  // namespace

// Shared by the request and its job, so a worker can go on using it after the request is dropped.
// Options must not change once the job has started, as they are read without a lock.
struct WebRequest::Transfer {
    CurlTransfer::Options options;
    std::atomic<bool> aborted{false};
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> total{0};
    // Written before done is set, read once it is.
    CurlTransfer::Result result;
    Bytes body;

    CurlTransfer::Result run(const WorkerJob& job) {
        auto going = [&] { return !aborted.load() && !job.isCancelled(); };
        return CurlTransfer::run(
            options, nullptr,
            [&](const std::uint8_t* data, std::size_t size) {
                body.insert(body.end(), data, data + size);
                // Publishes the size through an atomic because other threads may not touch `body`
                // while it grows.
                received.store(body.size());
                return going();
            },
            [&](std::uint64_t, std::uint64_t expected) {
                total.store(expected);
                return going();
            });
    }

    void finish(CurlTransfer::Result outcome, std::weak_ptr<WebRequest> request) {
        result = std::move(outcome);
        // An abort overrides any outcome, even a full body, unlike in HttpDownload. Status and
        // received bytes stay in place.
        if (aborted.load()) {
            result.error = WebError::Aborted;
            result.errorText = "aborted";
        }
        // Posted before done is set, so a request seen done is sure to have its callback pending.
        WebJobs::post([request = std::move(request)] {
            // The lock keeps the request alive while its completion runs; a request already
            // dropped gets no call.
            auto finished = request.lock();
            if (finished && finished->completion_) finished->completion_(*finished);
        });
        // The release makes `result` and `body` visible to a thread that sees the flag through the
        // acquire in isDone().
        done.store(true, std::memory_order_release);
    }
};

WebRequest::WebRequest(std::string url)
    : url_(std::move(url)), transfer_(std::make_shared<Transfer>()) {
    transfer_->options.url = url_;
}

WebRequest::~WebRequest() {
    // Does not wait for a running worker, which stops when it next checks for cancellation.
    if (job_) job_->cancel();
}

std::shared_ptr<WebRequest> WebRequest::get(std::string url) {
    // Shared ownership is required, because send() hands the job a weak reference to the request.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::postForm(std::string url, const WebForm& form) {
    auto body = form.encode();
    auto bytes = asBytes(body);
    return postBytes(std::move(url), Bytes(bytes.begin(), bytes.end()),
                     "application/x-www-form-urlencoded");
}

std::shared_ptr<WebRequest> WebRequest::postBytes(std::string url, Bytes body,
                                                  std::string contentType) {
    auto request = get(std::move(url));
    request->transfer_->options.postBody = std::move(body);
    request->transfer_->options.contentType = std::move(contentType);
    return request;
}

// Like the other option setters, call this before send(). Without `to` the range is open-ended.
void WebRequest::setRange(std::uint64_t from, std::optional<std::uint64_t> to) {
    transfer_->options.range = std::make_pair(from, to);
}

void WebRequest::setHeader(std::string name, std::string value) {
    transfer_->options.headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::setTimeout(double seconds) {
    transfer_->options.timeoutSeconds = seconds;
}

void WebRequest::setPriority(Priority priority) {
    priority_ = priority;
}

void WebRequest::onCompleted(Completion completion) {
    completion_ = std::move(completion);
}

void WebRequest::send() {
    // A request is sent once; later calls do nothing, also after a failure.
    if (started_) return;
    started_ = true;
    if (url_.starts_with(kPackageScheme)) {
        // Resolved at sending time, so the package folder set by then applies. url_ keeps the
        // package address for error texts.
        auto resolved = resolvePackageUrl(url_);
        if (!resolved) return finishHere(WebError::Refused, "refused package name: " + url_);
        transfer_->options.url = *resolved;
    }
    job_ =
        WebJobs::start([transfer = transfer_, request = weak_from_this()](
                           const WorkerJob& job) { transfer->finish(transfer->run(job), request); },
                       rank(priority_));
    if (!job_) finishHere(WebError::Other, "too many transfers waiting: " + url_);
}

// Ends a request that has no running job. The completion is still posted, so it never runs inside
// send() or abort().
void WebRequest::finishHere(WebError error, std::string text) {
    CurlTransfer::Result result;
    result.error = error;
    result.errorText = std::move(text);
    transfer_->finish(std::move(result), weak_from_this());
}

void WebRequest::abort() {
    // Set before cancelling, so a job already running sees it at its next data or progress call
    // and finishes as aborted itself.
    transfer_->aborted.store(true);
    // A transfer still queued never runs: the request completes here instead.
    if (job_ && job_->cancel()) finishHere(WebError::Aborted, "aborted");
}

// Waits for the result only; the completion still needs a pump afterwards.
bool WebRequest::waitForCompletion(double timeoutSeconds) const {
    return awaitFlag(transfer_->done, timeoutSeconds);
}

bool WebRequest::isDone() const {
    return transfer_->done.load(std::memory_order_acquire);
}

float WebRequest::progress() const {
    // A finished request reports 1 even when it failed. Before that, 250 of 1000 bytes give 0.25,
    // and an unknown total gives 0.
    if (isDone()) return 1.0f;
    auto total = transfer_->total.load();
    if (total == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(transfer_->received.load()) /
                              static_cast<double>(total));
}

std::uint64_t WebRequest::downloadedBytes() const {
    return transfer_->received.load();
}

long WebRequest::responseCode() const {
    return isDone() ? transfer_->result.status : 0;
}

WebError WebRequest::errorKind() const {
    return isDone() ? transfer_->result.error : WebError::None;
}

std::string WebRequest::error() const {
    return isDone() ? transfer_->result.errorText : std::string();
}

const Bytes& WebRequest::bytes() const {
    // Static, so the returned reference stays valid when there is no result yet.
    static const Bytes empty;
    return isDone() ? transfer_->body : empty;
}

std::string WebRequest::text() const {
    auto view = asText(bytes());
    // Drops a leading UTF-8 byte order mark, which is three bytes long; bytes() keeps it.
    if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
    return std::string(view);
}

void WebRequest::pumpCompletions() {
    WebJobs::runPosted();
}

void WebRequest::setPackageFolder(std::filesystem::path folder) {
    auto& setting = packageFolderSetting();
    std::lock_guard lock(setting.lock);
    setting.folder = std::move(folder);
}

// Returns a copy made under the lock, so a later change of the folder cannot affect the caller.
std::filesystem::path WebRequest::packageFolder() {
    auto& setting = packageFolderSetting();
    std::lock_guard lock(setting.lock);
    return setting.folder;
}

}  // namespace engine
