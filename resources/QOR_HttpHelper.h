#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "resources/AutoUpdateVo.h"
#include "resources/QOR_WebReqState.h"

// Fetches one file by byte range straight into local storage. An unfinished file carries a
// marker beside it (its path + "_#"): a later call continues after the bytes it holds. Reports
// to nobody; the file and its marker tell the outcome.
class QOR_HttpHelper {
  public:
    QOR_HttpHelper(std::filesystem::path path, AutoUpdateVo vo);
    ~QOR_HttpHelper();
    QOR_HttpHelper(const QOR_HttpHelper&) = delete;
    QOR_HttpHelper& operator=(const QOR_HttpHelper&) = delete;

    void AsyDownLoad(const std::string& url);
    // The transfer has ended, whatever its outcome.
    bool isDone() const;

    static std::filesystem::path markerOf(const std::filesystem::path& path);

    std::filesystem::path path;
    AutoUpdateVo autoVO;
    // Whether the running transfer made the marker (a fresh file).
    bool madeMarker() const { return reqState.tmp; }

  private:
    void start();
    void onAnswer(const engine::HttpDownloadResult& result);

    std::string url_;
    QOR_WebReqState reqState;
    bool restarted_ = false;
    bool done_ = false;
};
