/*
 * Resumes a download by asking for the bytes after those held and streaming the answer into a file
 * or a memory buffer. The worker job runs the transfer, checks the answer's headers before the
 * target is opened or changed, then stores each piece and closes the target. The outcome is posted
 * to the main thread's queue, where the handler is called if the download still exists. A job that
 * never starts takes the same closing path on the calling thread, so held bytes are still handed
 * back.
 */
#include "engine/web/HttpDownload.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/core/WorkerJob.h"
#include "engine/web/CurlTransfer.h"
#include "engine/web/WebJobs.h"

namespace engine {
namespace {

// The first byte position of a "bytes a-b/c" content range, -1 when unreadable.
std::int64_t rangeStart(const std::string& contentRange) {
    // "bytes 500-999/1000" gives 500; an empty text gives -1, which matches no held size.
    long long start = -1;
    if (std::sscanf(contentRange.c_str(), "bytes %lld-", &start) != 1) return -1;
    return start;
}

struct Refusal {
    WebError error;
    std::string text;
};

// Why an answer cannot take the place of what is held or continue it, checked before its body.
std::optional<Refusal> refusalOf(const CurlTransfer::Result& headers, std::uint64_t held) {
    // Other success codes are refused as well, and so is a 416 sent because nothing follows the
    // held bytes.
    if (headers.status != 200 && headers.status != 206)
        return Refusal{WebError::HttpStatus, "HTTP " + std::to_string(headers.status)};
    // With 500 bytes held, a 206 starting at 400 would duplicate 100 bytes if appended, and one
    // starting at 600 would leave a gap.
    if (headers.status == 206 &&
        rangeStart(headers.contentRange) != static_cast<std::int64_t>(held))
        return Refusal{WebError::RangeMismatch, "answer range \"" + headers.contentRange +
                                                    "\" does not continue at " +
                                                    std::to_string(held)};
    return std::nullopt;
}

// Where the body lands. Its calls come from one thread at a time: the worker, or the main
// thread when the worker never ran.
class Target {
  public:
    virtual ~Target() = default;
    // Bytes already held, after which the answer must continue.
    virtual std::uint64_t held() = 0;
    // Before the first body byte; with `restart` the answer replaces what was held.
    virtual bool begin(bool restart) = 0;
    virtual bool write(const std::uint8_t* data, std::size_t size) = 0;
    // After the transfer, whatever its outcome.
    virtual void end(HttpDownloadResult& result) = 0;
    // Why the body could not be stored, if it could not.
    const std::optional<std::string>& failure() const { return failure_; }

  protected:
    // Keeps the first reason, since later failures such as a failing close often follow from it.
    // Returns false so that callers can pass it straight on.
    bool fail(std::string text) {
        if (!failure_) failure_ = std::move(text);
        return false;
    }

  private:
    std::optional<std::string> failure_;
};

class FileTarget : public Target {
  public:
    explicit FileTarget(std::filesystem::path path) : path_(std::move(path)) {}
    ~FileTarget() override {
        if (file_) std::fclose(file_);
    }

    // Must run before begin(), which picks the open mode from the size remembered here. A file
    // whose size cannot be read counts as empty.
    std::uint64_t held() override {
        std::error_code ec;
        auto size = std::filesystem::file_size(path_, ec);
        held_ = ec ? 0 : size;
        return held_;
    }
    bool begin(bool restart) override {
        std::error_code ec;
        if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
        // With 300 bytes held, a 206 appends at 300 and a 200 truncates first.
        file_ = std::fopen(path_.c_str(), restart || held_ == 0 ? "wb" : "ab");
        return file_ || fail("cannot open " + path_.string() + ": " + std::strerror(errno));
    }
    bool write(const std::uint8_t* data, std::size_t size) override {
        // Flushing each piece brings a write error out now, while the transfer can still be
        // stopped, instead of at close.
        if (std::fwrite(data, 1, size, file_) == size && std::fflush(file_) == 0) return true;
        return fail("cannot write " + path_.string() + ": " + std::strerror(errno));
    }
    void end(HttpDownloadResult&) override {
        // No file is open when the answer was refused, the open failed or the job never ran; the
        // file on disk then stays as it is.
        if (!file_) return;
        if (std::fclose(file_) != 0) fail("cannot write " + path_.string());
        file_ = nullptr;
    }

  private:
    std::filesystem::path path_;
    std::uint64_t held_ = 0;
    std::FILE* file_ = nullptr;
};

class MemoryTarget : public Target {
  public:
    explicit MemoryTarget(Bytes held) : bytes_(std::move(held)) {}

    std::uint64_t held() override { return bytes_.size(); }
    bool begin(bool restart) override {
        if (restart) bytes_.clear();
        return true;
    }
    bool write(const std::uint8_t* data, std::size_t size) override {
        bytes_.insert(bytes_.end(), data, data + size);
        return true;
    }
    // Moves the buffer out, so this works once. After a refusal it still holds the earlier bytes,
    // because begin() was not called.
    void end(HttpDownloadResult& result) override { result.bytes = std::move(bytes_); }

  private:
    Bytes bytes_;
};

}  // namespace

// The worker's lambda owns a share of this, so a running transfer keeps its target when the
// download is dropped. Only the two flags are atomic; the other members rely on being set before
// the job starts or used by one thread at a time.
struct HttpDownload::Transfer {
    Transfer(std::string address, std::unique_ptr<Target> into)
        : url(std::move(address)), target(std::move(into)) {}

    std::string url;
    std::unique_ptr<Target> target;
    std::weak_ptr<Handler> handler;
    std::atomic<bool> aborted{false};
    std::atomic<bool> done{false};

    HttpDownloadResult run(const WorkerJob& job) {
        // Two ways to stop: abort() sets the flag, while dropping the download cancels the job.
        auto going = [&] { return !aborted.load() && !job.isCancelled(); };
        auto held = target->held();
        CurlTransfer::Options options;
        options.url = url;
        options.range = std::make_pair(held, std::nullopt);
        HttpDownloadResult out;
        std::optional<Refusal> refusal;
        auto transfer = CurlTransfer::run(
            options,
            [&](const CurlTransfer::Result& headers) {
                out.status = headers.status;
                out.contentLength = headers.contentLength;
                refusal = refusalOf(headers, held);
                // begin() is skipped after a refusal, which is what keeps the held data untouched.
                // A 200 restarts, a 206 continues.
                return !refusal && target->begin(headers.status == 200);
            },
            [&](const std::uint8_t* data, std::size_t size) {
                if (!target->write(data, size)) return false;
                // Counted after the write succeeded, so `received` covers stored bytes only.
                out.received += size;
                return going();
            },
            [&](std::uint64_t, std::uint64_t) { return going(); });
        // Ends the target before failure() is read, because closing the file can itself fail.
        target->end(out);
        // The most specific cause wins: a handler that returned false also stops the transfer,
        // whose own error would hide the reason.
        if (refusal) {
            out.error = refusal->error;
            out.errorText = std::move(refusal->text);
        } else if (target->failure()) {
            out.error = WebError::LocalWrite;
            out.errorText = *target->failure();
        } else {
            out.error = transfer.error;
            out.errorText = std::move(transfer.errorText);
        }
        return out;
    }

    // For a job that never ran: what was held goes back as it was.
    void finishUnrun(WebError error, std::string text) {
        HttpDownloadResult result;
        target->end(result);
        result.error = error;
        result.errorText = std::move(text);
        finish(std::move(result));
    }

    void finish(HttpDownloadResult result) {
        // An abort that came too late leaves a full result alone: 500 of 500 announced bytes stay
        // a success. Without an announced length nothing counts as complete, so the result becomes
        // Aborted. An earlier error is kept.
        if (aborted.load() && result.error == WebError::None && !result.complete()) {
            result.error = WebError::Aborted;
            result.errorText = "aborted";
        }
        // The pump holds the handler while it runs, so the handler may drop its download.
        WebJobs::post([handler = handler, result = std::move(result)] {
            // The lock fails once the download is gone, and the handler is then skipped.
            auto running = handler.lock();
            if (running && *running) (*running)(result);
        });
        // Set after posting, so a download seen as done already has its delivery queued. The
        // release pairs with the acquire in isDone().
        done.store(true, std::memory_order_release);
    }
};

HttpDownload::HttpDownload(std::shared_ptr<Transfer> transfer, Handler onDone)
    : transfer_(std::move(transfer)), handler_(std::make_shared<Handler>(std::move(onDone))) {
    // Must precede the start, as the worker may finish and read it at once.
    transfer_->handler = handler_;
    job_ = WebJobs::start(
        [transfer = transfer_](const WorkerJob& job) { transfer->finish(transfer->run(job)); }, 0);
    // The failure is posted too, so the handler never runs inside the constructor.
    if (!job_)
        transfer_->finishUnrun(WebError::Other, "too many transfers waiting: " + transfer_->url);
}

HttpDownload::~HttpDownload() {
    if (job_) job_->cancel();
}

bool HttpDownload::isDone() const {
    return transfer_->done.load(std::memory_order_acquire);
}

void HttpDownload::abort() {
    transfer_->aborted.store(true);
    // When cancel() reports that the job will not run, this thread finishes the transfer;
    // otherwise the worker notices the flag and does so.
    if (job_ && job_->cancel()) transfer_->finishUnrun(WebError::Aborted, "aborted");
}

std::unique_ptr<HttpDownload> HttpDownload::toFile(std::string url, std::filesystem::path path,
                                                   Handler onDone) {
    auto transfer =
        std::make_shared<Transfer>(std::move(url), std::make_unique<FileTarget>(std::move(path)));
    return std::unique_ptr<HttpDownload>(new HttpDownload(std::move(transfer), std::move(onDone)));
}

std::unique_ptr<HttpDownload> HttpDownload::toMemory(std::string url, Bytes held, Handler onDone) {
    auto transfer =
        std::make_shared<Transfer>(std::move(url), std::make_unique<MemoryTarget>(std::move(held)));
    return std::unique_ptr<HttpDownload>(new HttpDownload(std::move(transfer), std::move(onDone)));
}

}  // namespace engine
