#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Bytes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "resources/AutoUpdateVo.h"

class LoadRequest;
class QOR_HttpHelper2;

namespace engine {
class Image;
class Text;
class WebRequest;
}  // namespace engine

// The update scene's resource step and its pump: once per fixed step it runs the frame timers
// and then the asset loader, which nothing else drives in that scene. Compares the server's
// resource version with the local one, fetches the server list (or resumes from "temp.bytes"),
// downloads the changed files one at a time, each checked for size and md5 before it is saved
// or recorded, writes the new version only when every file arrived, then preloads and goes on
// to login.
class AutoUpdate : public engine::Component {
  public:
    static constexpr int kServerListAttempts = 30;
    static constexpr int kReconnectListAttempts = 40;
    // Every retry of one file, whatever its cause, counts against this.
    static constexpr int kFileAttempts = 10;
    static constexpr int kResumeStep = 20;
    // The list transfer has no limit of its own; a stalled one goes to the list failure path.
    static constexpr double SERVER_FILE_TIMEOUT = 11;
    static constexpr double kPreloadCheckSeconds = 0.1;
    static constexpr const char* kOwner = "AutoUpdate";
    static constexpr const char* kTempFile = "temp.bytes";

    struct QueueItem {
        std::string serverUrl;
        std::string localUrl;
        AutoUpdateVo vo;
    };

    // What a server list (or the pending lines of a resume file) asks to download, against the
    // local, package and background lists.
    struct ListComparison {
        std::vector<QueueItem> items;
        // The normalised line of each item, in the same order.
        std::vector<std::string> lines;
        std::int64_t totalFileSize = 0;
        // The version line, when the list has one.
        std::optional<std::int64_t> listVersion;
    };
    static ListComparison compareList(const std::vector<std::string>& lines, std::int64_t version);
    // The text of "temp.bytes": the version, the progress, then every pending line.
    static std::string resumeText(std::int64_t version, std::int32_t index, std::int32_t length,
                                  const std::map<std::string, std::string>& pending);

    void ResourceVersionCompare();
    void analyzeDataNow();
    void continueLoadServerFile();
    void onConfirmContinue();
    void onCancelContinue();
    void confirmReload();
    void refresh();
    void checkPreloadRes();
    // The reconnect box of a server list that could not be fetched.
    void showError();
    // The second download road, which nothing calls: fetches one file unless it is present and
    // not to be replaced, saves and records it as a finished download does; it starts no
    // further download. A failure shows text 105009 with the address in proLabel.
    engine::Routine SaveServerFilesToLocale(std::string serverUrl, std::string localUrl,
                                            bool isCover, AutoUpdateVo vo);

    std::vector<QueueItem> mapArr;
    std::int32_t fileLoadLength = 0;
    std::int32_t currentLoadIndex = 0;
    QueueItem current;
    // Server address → normalised list line of every download not yet done.
    std::map<std::string, std::string> tempUpdateArr;
    std::int32_t currentTempUpdateIndex = 0;
    std::int64_t totalFileSize = 0;
    std::int64_t currentFileSize = 0;
    std::int32_t reloadCount = 0;
    bool reloadCheck = false;
    bool resVersionOk = false;
    std::vector<std::string> configArr;
    std::int32_t loadServerAllFileCount = kServerListAttempts;
    std::string updatePath;
    std::shared_ptr<QOR_HttpHelper2> httpHelper;
    std::shared_ptr<engine::WebRequest> webRequest;
    // The status of the last answer the transport handed to the completion.
    long responseCode = 0;
    std::string localeVersionFile;
    std::string localeTempUpdateFile;
    std::string localeAllPath;
    bool readyEntermain = false;

    // Set by the scene stub that adds this component.
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Text> proLabel;
    engine::Ref<engine::Text> currentLoadingLabel;

  protected:
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

  private:
    void loadLocalListOnly();
    void onLocalListOnly(LoadRequest& request, const std::any&);
    void onLocalListOnlyError(LoadRequest& request);
    void beginUpdate();
    void downloadServerList();
    void allConfigComplete(const engine::Bytes& compressed);
    void allConfigError();
    void loadLocal();
    void readLocalList();
    void analyzeData(const std::vector<std::string>& lines);
    void mobileDataPrompt();
    void BeginLoadFile();
    void onLoadComplete(const engine::Bytes& body);
    void onLoadError();
    bool save(const engine::Bytes& body);
    void updateTempFile();
    // A saved file enters the local list and leaves the pending map, with the resume rules.
    void recordSaved(const AutoUpdateVo& vo, const std::string& serverUrl);
    void finishUpdate();
    void enterMain();
    // Starts the one transport; its outcome goes to the completion or error action of
    // httpHelper.
    void GetHttpFile(const std::string& url, double timeoutSeconds = 0);
    void fetchServerList();
    std::string fileAddress(const QueueItem& item) const;
    std::string localRoot() const;
};
