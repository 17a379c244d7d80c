#include "engine/web/HttpDownload.h"

#include <cstdio>

#include "engine/web/CurlTransfer.h"

namespace engine {
namespace {

// The first byte position of a "bytes a-b/c" content range, -1 when unreadable.
std::int64_t rangeStart(const std::string& contentRange) {
    long long start = -1;
    if (std::sscanf(contentRange.c_str(), "bytes %lld-", &start) != 1) return -1;
    return start;
}

// Decides how the body lands and stores it through `sink`; shared by file and memory targets.
class RangeReceiver {
  public:
    RangeReceiver(std::uint64_t held, const std::atomic<bool>& aborted)
        : held_(held), aborted_(aborted) {}

    HttpDownloadResult run(const std::string& url, const std::function<bool(bool restart)>& begin,
                           const std::function<bool(const std::uint8_t*, std::size_t)>& write) {
        CurlTransfer::Options options;
        options.url = url;
        options.range = std::make_pair(held_, std::nullopt);
        HttpDownloadResult out;
        bool statusRefused = false;
        std::string contentRange;
        auto transfer = CurlTransfer::run(
            options,
            [&](long status, std::int64_t length) {
                out.status = status;
                out.contentLength = length;
                if (status != 200 && status != 206) {
                    statusRefused = true;
                    return false;
                }
                return begin(status == 200);
            },
            [&](const std::uint8_t* data, std::size_t size) {
                if (!write(data, size)) return false;
                out.received += size;
                return true;
            },
            [&](std::uint64_t, std::uint64_t) { return !aborted_.load(); });
        contentRange = transfer.contentRange;
        out.error = transfer.error;
        out.errorText = transfer.errorText;
        if (statusRefused) {
            out.error = WebError::HttpStatus;
            out.errorText = "HTTP " + std::to_string(out.status);
        } else if (out.error == WebError::None && out.status == 206 &&
                   rangeStart(contentRange) != static_cast<std::int64_t>(held_)) {
            out.error = WebError::Other;
            out.errorText = "answer range \"" + contentRange + "\" does not continue at " +
                            std::to_string(held_);
        }
        return out;
    }

  private:
    std::uint64_t held_;
    const std::atomic<bool>& aborted_;
};

}  // namespace

HttpDownload::HttpDownload(std::string url, Handler onDone)
    : url_(std::move(url)), onDone_(std::move(onDone)) {}

HttpDownload::~HttpDownload() {
    abort();
    if (!worker_.joinable()) return;
    // A handler that drops its own download must not wait for itself.
    if (worker_.get_id() == std::this_thread::get_id())
        worker_.detach();
    else
        worker_.join();
}

void HttpDownload::start(std::function<HttpDownloadResult()> body) {
    worker_ = std::thread([this, body = std::move(body)] {
        auto result = body();
        if (aborted_.load() && result.error == WebError::None && !result.complete()) {
            result.error = WebError::Aborted;
            result.errorText = "aborted";
        }
        done_.store(true, std::memory_order_release);
        if (onDone_) onDone_(result);
    });
}

std::unique_ptr<HttpDownload> HttpDownload::toFile(std::string url, std::filesystem::path path,
                                                   Handler onDone) {
    std::unique_ptr<HttpDownload> download(new HttpDownload(std::move(url), std::move(onDone)));
    download->start([d = download.get(), path = std::move(path)] {
        std::error_code ec;
        auto size = std::filesystem::file_size(path, ec);
        std::uint64_t held = ec ? 0 : size;
        std::FILE* file = nullptr;
        bool openFailed = false;
        RangeReceiver receiver(held, d->aborted_);
        auto result = receiver.run(
            d->url_,
            [&](bool restart) {
                if (path.has_parent_path())
                    std::filesystem::create_directories(path.parent_path(), ec);
                file = std::fopen(path.c_str(), restart || held == 0 ? "wb" : "ab");
                openFailed = file == nullptr;
                return !openFailed;
            },
            [&](const std::uint8_t* data, std::size_t n) {
                return std::fwrite(data, 1, n, file) == n && std::fflush(file) == 0 &&
                       !d->aborted_.load();
            });
        if (file && std::fclose(file) != 0 && result.error == WebError::None) {
            result.error = WebError::Other;
            result.errorText = "cannot write " + path.string();
        }
        if (openFailed) {
            result.error = WebError::Other;
            result.errorText = "cannot open " + path.string();
        }
        return result;
    });
    return download;
}

std::unique_ptr<HttpDownload> HttpDownload::toMemory(std::string url, Bytes held, Handler onDone) {
    std::unique_ptr<HttpDownload> download(new HttpDownload(std::move(url), std::move(onDone)));
    download->start([d = download.get(), held = std::move(held)]() mutable {
        RangeReceiver receiver(held.size(), d->aborted_);
        auto result = receiver.run(
            d->url_,
            [&](bool restart) {
                if (restart) held.clear();
                return true;
            },
            [&](const std::uint8_t* data, std::size_t n) {
                held.insert(held.end(), data, data + n);
                return !d->aborted_.load();
            });
        result.bytes = std::move(held);
        return result;
    });
    return download;
}

}  // namespace engine
