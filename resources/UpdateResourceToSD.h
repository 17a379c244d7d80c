#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Bytes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "resources/AutoUpdateVo.h"

class LoadRequest;
class UpdateApk;

namespace engine {
class Image;
class Text;
class WebRequest;
}  // namespace engine

// The update scene's package step: reads the server's version file (server resource and program
// versions, installer name), registers the installed package's file list and, when copying is
// switched on and the package is newer than what was last applied, copies the package's files
// into local storage, cutting ".map" blobs into their slices. Then hands over to the installer
// update.
class UpdateResourceToSD : public engine::Component {
  public:
    static constexpr int kServerVersionAttempts = 6;
    // A package list that does not load is tried this often, kRetrySeconds apart, before the box.
    static constexpr int kPackageListAttempts = 3;
    static constexpr double kRetrySeconds = 1.0;
    static constexpr double kBeginDelay = 0.1;
    static constexpr double kHandOverDelay = 0.2;
    static constexpr const char* kOwner = "AutoUpdate";

    // Starts the background level packs when the package is not whole; they call
    // ResourceVersionCompare once their lists are read. Unset: the step goes straight on.
    static inline std::function<void(UpdateResourceToSD&)> beginBackgroundPacks;

    struct QueueItem {
        std::string serverUrl;
        std::string localUrl;
        std::string type;
        AutoUpdateVo vo;
    };

    // The entries of the package list "update_config.txt": tags after '?' cut off, ".mapData"
    // lines and refused names left out; every entry gets the given version.
    static std::vector<QueueItem> packageListItems(std::string_view text, std::int64_t version);

    void ResourceVersionCompare();
    void gotoUpdateApk();
    void confirmReload();

    // The second copy road, which nothing calls: every item queued at once with the asset
    // loader; the step ends with saving once each has arrived or failed.
    void BeginLoadFileMultithreading();
    void onLoadFinish(LoadRequest& request, const std::any& customParam);
    void onLoadError(LoadRequest& request);
    void checkLoadFinish();

    std::int64_t inlayResourceVersion = -1;
    std::int64_t versionLocal = -1;
    std::vector<QueueItem> mapArr;
    std::int32_t fileLoadLength = 0;
    std::int32_t currentLoadIndex = 0;
    float barValue = 0;
    bool isLoadMaping = false;
    std::int32_t loadServerVersionCount = 0;
    std::int32_t loadPackageListCount = 0;
    std::string unPackageVersionFile;
    std::string localeVersionFile;
    std::string packageUpdateFile;

    // Set by the scene stub that adds this component.
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Text> proLabel;
    engine::Ref<engine::Text> currentLoadingLabel;

  protected:
    void Start() override;

  private:
    void beginUpdateResourceBg();
    void loadServerVersion();
    void onServerVersion(LoadRequest& request, const std::any&);
    void onServerVersionError(LoadRequest& request);
    void readServerVersion(std::string_view text);
    // Unreadable versions stop the chain behind the reconnect box.
    void stopWithReconnectBox();

    void loadPackageList();
    void retryPackageList();
    void onPackageList(LoadRequest& request, const std::any&);
    void onPackageListError(LoadRequest& request);
    void analyzeData(std::string_view text);

    engine::Routine BeginLoadFile();
    void copyFile(const QueueItem& item, const engine::WebRequest& fetched);
    // Records a copied file or slice only when its bytes match its size and md5 entry; a
    // mismatch is a failed copy, logged.
    void saveChecked(const AutoUpdateVo& vo, engine::ByteView bytes);
    void cutBlob(const QueueItem& item, const engine::Bytes& blob, std::string_view sliceList);
    void showCopyProgress(const QueueItem& item);
    void showCopyError(const std::string& address);

    void saveVerionToFile(bool save);
    void saveServerVerionToFile(bool permitted);
    std::string localRoot() const;
};
