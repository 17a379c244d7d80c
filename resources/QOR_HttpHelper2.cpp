/*
 * Downloads one address into a byte buffer held in memory and reports through two optional
 * callbacks. Each call stores the address and starts a transfer that is given the buffer; the
 * answer replaces the buffer and ends in the completion callback, in one restart from zero, or in
 * an error posted to the frame timer. Because a failure leaves the buffer filled, a repeated call
 * goes on from it.
 */
#include "resources/QOR_HttpHelper2.h"

#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Log.h"
#include "engine/web/HttpDownload.h"

std::shared_ptr<QOR_HttpHelper2> QOR_HttpHelper2::create() {
    return std::shared_ptr<QOR_HttpHelper2>(new QOR_HttpHelper2());
}

QOR_HttpHelper2::~QOR_HttpHelper2() = default;

void QOR_HttpHelper2::AsyDownLoad(const std::string& address, CompleteFun complete,
                                  VoidCallback fail) {
    onComplete = std::move(complete);
    onError = std::move(fail);
    AsyDownLoad(address);
}

// Renews the single permitted restart but leaves stream and loadedSize as they are, since the
// bytes held are what the next transfer continues from.
void QOR_HttpHelper2::AsyDownLoad(const std::string& address) {
    url = address;
    restarted_ = false;
    start();
}

void QOR_HttpHelper2::reload() {
    AsyDownLoad(url);
}

std::string QOR_HttpHelper2::getText() const {
    return std::string(stream.begin(), stream.end());
}

void QOR_HttpHelper2::start() {
    // Captured weakly, so an answer that arrives after the last owner let go finds no helper and
    // is dropped.
    std::weak_ptr<QOR_HttpHelper2> self = weak_from_this();
    response_ = engine::HttpDownload::toMemory(url, stream,
                                               [self](const engine::HttpDownloadResult& result) {
                                                   if (auto helper = self.lock())
                                                       helper->onAnswer(result);
                                               });
}

void QOR_HttpHelper2::onAnswer(const engine::HttpDownloadResult& result) {
    loadedSize += static_cast<std::int32_t>(result.received);
    stream = result.bytes;
    if (result.status == 200 || result.status == 206) closeStream();
    if (result.complete()) {
        if (onComplete) onComplete(stream);
        return;
    }
    // A partial answer elsewhere than after what is held would splice two copies together.
    if (result.error == engine::WebError::RangeMismatch && !restarted_) {
        restarted_ = true;
        stream.clear();
        start();
        return;
    }
    // An answer that is not complete yet names no error counts as broken off, the same as an
    // interrupted one.
    if (result.error == engine::WebError::None || result.error == engine::WebError::Interrupted) {
        error(std::string("interrupt load"));
        return;
    }
    error(result.status > 0 && result.error == engine::WebError::HttpStatus
              ? "HttpStatusCode Error " + std::to_string(result.status)
              : result.errorText);
}

void QOR_HttpHelper2::error(const std::string& why) {
    engine::Log::error(why);
    if (!onError) return;
    // The handler may be cleared or the helper released before the tick, so both are checked again
    // when the entry runs.
    std::weak_ptr<QOR_HttpHelper2> self = weak_from_this();
    auto post =
        QOR_FrameTimer::OnTick0::withKey(engine::DelegateKey::named(this, "onBackDown"), [self] {
            if (auto helper = self.lock()) helper->error();
        });
    QOR_FrameTimerManager::getInstance("default")->add("onBackDown", 1, 1, post, {}, -1);
}

void QOR_HttpHelper2::closeStream() {
    if (!response_) {
        // The answer and its body come as one transfer here: both are missing together.
        engine::Log::error("response并没有获取到");
        engine::Log::error("responseStream并没有获取到");
        return;
    }
    response_.reset();
}

void QOR_HttpHelper2::error() {
    if (onError) onError();
}
