#include "resources/QOR_HttpHelper.h"

#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"

QOR_HttpHelper::QOR_HttpHelper(std::filesystem::path target, AutoUpdateVo vo)
    : path(std::move(target)), autoVO(std::move(vo)) {}

QOR_HttpHelper::~QOR_HttpHelper() = default;

std::filesystem::path QOR_HttpHelper::markerOf(const std::filesystem::path& path) {
    return path.string() + "_#";
}

bool QOR_HttpHelper::isDone() const {
    return done_;
}

void QOR_HttpHelper::AsyDownLoad(const std::string& url) {
    url_ = url;
    done_ = false;
    restarted_ = false;
    reqState.tmp = !engine::FileSystem::exists(markerOf(path));
    // Without a marker the file on disk is not ours to continue: start it afresh.
    if (reqState.tmp) {
        if (!engine::FileSystem::writeAllText(path, "") ||
            !engine::FileSystem::writeAllText(markerOf(path), "")) {
            engine::Log::error("文件创建失败:" + path.string());
            done_ = true;
            return;
        }
    }
    start();
}

void QOR_HttpHelper::start() {
    reqState.fs = engine::HttpDownload::toFile(
        url_, path, [this](const engine::HttpDownloadResult& result) { onAnswer(result); });
}

void QOR_HttpHelper::onAnswer(const engine::HttpDownloadResult& result) {
    if (result.complete()) {
        engine::FileSystem::remove(markerOf(path));
        done_ = true;
        return;
    }
    // A partial answer elsewhere than after what is held would splice two copies together.
    if (result.error == engine::WebError::RangeMismatch && !restarted_) {
        restarted_ = true;
        engine::FileSystem::writeAllText(path, "");
        start();
        return;
    }
    done_ = true;
    // A body that began and broke off is kept for the next call; anything else starts afresh.
    bool bodyBegan = (result.status == 200 || result.status == 206) &&
                     result.error != engine::WebError::RangeMismatch;
    if (!bodyBegan) engine::FileSystem::remove(markerOf(path));
    engine::Log::error(bodyBegan ? std::string("interrupt load") : result.errorText);
}
