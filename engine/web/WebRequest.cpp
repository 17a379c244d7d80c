#include "engine/web/WebRequest.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "engine/storage/PathValidator.h"

namespace engine {
namespace {

constexpr std::string_view kPackageScheme = "package://";

struct Shared {
    std::mutex lock;
    std::vector<std::weak_ptr<WebRequest>> finished;
    std::filesystem::path packageFolder = std::filesystem::current_path();
};

Shared& shared() {
    static Shared s;
    return s;
}

// Each request has its own worker, so its niceness can follow the request's priority.
void applyPriority(WebRequest::Priority priority) {
    if (priority != WebRequest::Priority::Low) return;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
}

std::optional<std::string> resolvePackageUrl(const std::string& url) {
    auto path =
        PathValidator::resolve(WebRequest::packageFolder(), url.substr(kPackageScheme.size()));
    if (!path) return std::nullopt;
    return "file://" + path->string();
}

}  // namespace

WebRequest::WebRequest(std::string url) : url_(std::move(url)) {
    options_.url = url_;
}

WebRequest::~WebRequest() {
    abort();
    if (worker_.joinable()) worker_.join();
}

std::shared_ptr<WebRequest> WebRequest::get(std::string url) {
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
    request->options_.postBody = std::move(body);
    request->options_.contentType = std::move(contentType);
    return request;
}

void WebRequest::setRange(std::uint64_t from, std::optional<std::uint64_t> to) {
    options_.range = std::make_pair(from, to);
}

void WebRequest::setHeader(std::string name, std::string value) {
    options_.headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::setTimeout(double seconds) {
    options_.timeoutSeconds = seconds;
}

void WebRequest::setPriority(Priority priority) {
    priority_ = priority;
}

void WebRequest::onCompleted(Completion completion) {
    completion_ = std::move(completion);
}

void WebRequest::send() {
    if (started_.exchange(true)) return;
    if (url_.starts_with(kPackageScheme)) {
        auto resolved = resolvePackageUrl(url_);
        if (!resolved) {
            CurlTransfer::Result refused;
            refused.error = WebError::Refused;
            refused.errorText = "refused package name: " + url_;
            finish(std::move(refused));
            return;
        }
        options_.url = *resolved;
    }
    worker_ = std::thread([this] { run(); });
}

void WebRequest::run() {
    applyPriority(priority_);
    auto result = CurlTransfer::run(
        options_, nullptr,
        [this](const std::uint8_t* data, std::size_t size) {
            body_.insert(body_.end(), data, data + size);
            received_.store(body_.size());
            return !aborted_.load();
        },
        [this](std::uint64_t, std::uint64_t total) {
            total_.store(total);
            return !aborted_.load();
        });
    finish(std::move(result));
}

void WebRequest::finish(CurlTransfer::Result result) {
    result_ = std::move(result);
    if (aborted_.load()) {
        result_.error = WebError::Aborted;
        result_.errorText = "aborted";
    }
    {
        // Queued before done is set, so a request seen done is sure to have its callback pending.
        std::lock_guard lock(shared().lock);
        if (completion_) shared().finished.push_back(weak_from_this());
        done_.store(true, std::memory_order_release);
    }
}

void WebRequest::abort() {
    aborted_.store(true);
}

bool WebRequest::waitForCompletion(double timeoutSeconds) const {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!isDone()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

float WebRequest::progress() const {
    if (isDone()) return 1.0f;
    auto total = total_.load();
    if (total == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(received_.load()) / static_cast<double>(total));
}

const Bytes& WebRequest::bytes() const {
    static const Bytes empty;
    return isDone() ? body_ : empty;
}

std::string WebRequest::text() const {
    auto view = asText(bytes());
    if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
    return std::string(view);
}

void WebRequest::pumpCompletions() {
    std::vector<std::weak_ptr<WebRequest>> ready;
    {
        std::lock_guard lock(shared().lock);
        ready.swap(shared().finished);
    }
    for (auto& weak : ready)
        if (auto request = weak.lock()) request->completion_(*request);
}

void WebRequest::setPackageFolder(std::filesystem::path folder) {
    std::lock_guard lock(shared().lock);
    shared().packageFolder = std::move(folder);
}

std::filesystem::path WebRequest::packageFolder() {
    std::lock_guard lock(shared().lock);
    return shared().packageFolder;
}

}  // namespace engine
