#pragma once

#include <filesystem>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Bytes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace engine {
class Image;
class Text;
class WebRequest;
}  // namespace engine

// The update scene's installer step: compares the program versions (A × 1000 + B) of local
// storage, the installed package and the server. When the server's is newer than the package's
// it downloads the installer (after asking on mobile data), checks it and hands it to the
// platform, which ends the run; otherwise it records the version and passes on to the resource
// update.
class UpdateApk : public engine::Component {
  public:
    static constexpr double kHandOverDelay = 0.2;
    static constexpr double kLoginDelay = 1.0;

    void ResourceVersionCompare();
    void gotoUpdateServerResource();
    void jumpToLogin();
    void onConfirm();
    void onCancel();
    void installApk();
    // No store road on this client: nothing happens.
    void UpdateFromAppStore() {}
    // Creates the folder part of a file path.
    static void createDirectoryByFileName(const std::filesystem::path& path);

    std::int64_t sdCard_ProgramVersion = -1;
    std::int64_t inlay_Program_version = -1;
    std::string localeProgrammeVersionFile;
    std::string apkPath;
    std::shared_ptr<engine::WebRequest> wwwApk;

    // Set by the scene stub that adds this component.
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Text> proLabel;
    engine::Ref<engine::Text> currentLoadingLabel;

  protected:
    void Start() override;

  private:
    void createVersionFile();
    void SetApkPath();
    void checkWifi();
    engine::Routine loadApk();
    void loadApkComplete(const engine::Bytes& body);
    void saveVersionToFile();
    // The saved installer matches what was downloaded in this run and, when a file list names
    // it, that entry's size and md5.
    bool installerComplete(const std::string& path) const;
    // Unreadable versions: the reconnect box restarts the chain from the server version file.
    void restartChain();
    std::string installerPath() const;

    std::int64_t downloadedSize_ = -1;
    std::string downloadedMd5_;
};
