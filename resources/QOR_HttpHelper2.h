#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/VoidCallback.h"
#include "engine/core/Bytes.h"

namespace engine {
class HttpDownload;
struct HttpDownloadResult;
}  // namespace engine

// Fetches one file by byte range into memory. A failure keeps the bytes received, so reload()
// continues after them; it reaches onError on the main thread through a one-shot "onBackDown"
// entry of the frame timer "default". Made shared: the posted entry holds it weakly.
class QOR_HttpHelper2 : public std::enable_shared_from_this<QOR_HttpHelper2> {
  public:
    using CompleteFun = std::function<void(const engine::Bytes&)>;

    static std::shared_ptr<QOR_HttpHelper2> create();
    ~QOR_HttpHelper2();
    QOR_HttpHelper2(const QOR_HttpHelper2&) = delete;
    QOR_HttpHelper2& operator=(const QOR_HttpHelper2&) = delete;

    void AsyDownLoad(const std::string& address, CompleteFun complete, VoidCallback fail);
    void AsyDownLoad(const std::string& address);
    void reload();
    engine::Bytes getByte() const { return stream; }
    std::string getText() const;
    void error();
    // Lets go of the current answer once its body is read; a missing one is logged.
    void closeStream();

    std::string url;
    // Runs where the answer is handled; a handler that touches game state posts its work.
    CompleteFun onComplete;
    VoidCallback onError;
    engine::Bytes stream;
    std::int32_t loadedSize = 0;

  private:
    QOR_HttpHelper2() = default;
    void start();
    void onAnswer(const engine::HttpDownloadResult& result);
    void error(const std::string& why);

    std::unique_ptr<engine::HttpDownload> response_;
    bool restarted_ = false;
};
