#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Bytes.h"
#include "engine/scene/Component.h"

namespace engine {
class WebRequest;
}

// The first client code that runs: reads the launch configuration, fetches the channel's line
// of the update server's path file, brings the main game module up to date and loads it (with
// its MD5 checked against the version file that names it), then hands over to the logo step.
class CodeUpdate : public engine::Component {
  public:
    static constexpr const char* codeVersionFileName = "version.bytes";
    static constexpr const char* infoFileName = "info.bytes";
    static constexpr const char* kPathFile = "res_path.txt";
    static constexpr const char* kModuleFile = "gamecode";
    static constexpr double kDownloadWatchdog = 6.0;
    static constexpr double kModuleDownloadWatchdog = 60.0;
    static constexpr const char* kFailureRu =
        "Не удалось скачать файлы настройки ресурсов. Пожалуйста, проверьте интернет соединение";
    static constexpr const char* kFailureCn = "无法加载资源配置文件，请确认能够访问网络";

    // This is a desktop build: the game module loads at run time, whatever platform the
    // channel bridge plays. Off, the module check is skipped as on a phone build.
    static inline bool desktopBuild = true;

    // "none", "file" or host:port.
    static void updateLogType(const std::string& value);
    // Applies the line of the client's channel in the path file text.
    static void GetResPath(std::string_view text);

    void Next();
    void gotoAutoUpdate();

    std::int32_t LocalServer = 3;
    double loadFileTime = 0;
    std::optional<std::string> resPathData;
    double DLL_TIMEOUT = 10;
    std::int32_t loadLocalDllMaxcount = 5;
    std::int32_t loadDllMaxCount = 5;
    std::int64_t dllLocalInlayVersion = 0;
    std::string dllLocalInLayMD5;
    std::int64_t dllLocalVersion = 0;
    std::int64_t dllServerVersion = 0;
    std::string dllServerMD5;
    bool loadDllBegin = false;
    std::int32_t loadServerFileIndex = 0;
    std::string currentFileName;
    std::string dll_local_url;
    std::string localVersionFile;
    std::string serverVersionPath;
    bool isFirstRun = false;
    std::string versionStr;

  protected:
    void Start() override;

  private:
    // A request in flight and the real time it started.
    struct Pending {
        std::shared_ptr<engine::WebRequest> request;
        double started = 0;
        explicit operator bool() const { return request != nullptr; }
    };
    enum class ModuleSource { Local, Package, Server };

    void Update() override;
    void Init();
    void readLaunchSettings();
    std::string pathFileAddress() const;
    void startPlainDownload();
    void startHttpRequest();
    void watchPathFile();
    void onPlainDone();
    void onHttpDone();
    void takePathFile(std::string text);
    void failPathFile(const engine::WebRequest& request);

    void delayLoad();
    void loadInlayVersion();
    void loadServerVersion();
    void watchServerVersion();
    void onServerVersionDone();
    void loadLocalDllVersion();
    void downloadModule();
    void watchModuleDownload();
    void saveVersion();
    void gotoNextScene();
    void startModuleLoad(ModuleSource source);
    void watchModuleLoad();
    void onModuleLoaded();
    void moduleLoadFailed();
    // Checks, inflates and loads the module's stored bytes; false when any step refuses them.
    bool loadModule(engine::ByteView stored, const std::string& expectedMd5, const char* what);
    void reStart();
    std::string localRoot() const;
    std::string localModulePath() const;

    Pending plain_;
    Pending http_;
    Pending serverVersion_;
    Pending moduleDownload_;
    Pending moduleLoad_;
    ModuleSource moduleSource_ = ModuleSource::Package;
};
