#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/BundleManifest.h"
#include "engine/core/Log.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "resources/AutoUpdateVo.h"
#include "resources/LoadFileType.h"
#include "resources/LoadParam.h"
#include "resources/LoadRequest.h"
#include "resources/LoadedAssetBundle.h"
#include "resources/NameHash.h"

// The asset loader: queues loads by priority, starts them under per-class limits, caches the
// results and lends them by owner tag. Names are trimmed of their leading '/'
// (UrlManager::trimLeadingSlashes) before they key any table. Main thread only.
class LoadManager {
    static NameSet initialSharedRes();

  public:
    using DownCompleteDelegate = LoadRequest::DownCompleteDelegate;
    using ErrorDelegate = LoadRequest::ErrorDelegate;
    using ProcessDelegate = LoadRequest::ProcessDelegate;
    using RequestPtr = std::shared_ptr<LoadRequest>;

    static constexpr int LOADER_TYPE_N = 0;
    static constexpr int LOADER_TYPE_T = 1;
    static constexpr int LOADER_TYPE_U = 2;
    static constexpr int LOADER_TYPE_M = 3;
    static constexpr int LOADER_TYPE_B = 4;

    // The platform's manifest of all bundles and their dependencies; may be dropped and reloaded.
    static inline std::shared_ptr<engine::BundleManifest> m_AssetBundleManifest;
    // The dependency list registered for a bundle loaded with dependencies.
    static inline NameMap<std::vector<std::string>> m_Dependencies;
    // Bundles whose arrival record is made in shared mode (filled by scripts).
    static inline NameSet m_atlasRes;
    // Every name whose load failed in this run, with the error text (none for a time-out).
    static inline NameMap<std::optional<std::string>> m_DownloadingErrors;
    // A record for each bundle requested with dependencies, until its release or failure.
    static inline NameMap<std::shared_ptr<LoadedAssetBundle>> m_LoadedAssetBundles;
    // Resources loaded outside the queue at start-up; never loaded or waited for as dependencies.
    static inline NameSet m_preloadedRes;
    // Resources that are never released.
    static inline NameSet m_sharedRes = initialSharedRes();
    // Every name ever loaded as a dependency.
    static inline NameSet m_isDep;
    // Error reports sent by the log hook in this run.
    static inline std::uint32_t totalErrorSend = 0;

    static LoadManager& getInstance();
    // The tables as at start-up and a fresh loader (tests).
    static void reset();

    ~LoadManager();
    LoadManager(const LoadManager&) = delete;
    LoadManager& operator=(const LoadManager&) = delete;

    void Load(LoadFileType fileType, std::string_view url, DownCompleteDelegate completeFun,
              std::any customParam, std::int32_t priority, ErrorDelegate errorFun,
              ProcessDelegate proFun, float keepTime, bool isReal);
    void LoadWithDep(LoadFileType fileType, std::string_view url, DownCompleteDelegate completeFun,
                     std::any customParam, std::int32_t priority, ErrorDelegate errorFun,
                     ProcessDelegate proFun, float keepTime, bool isReal);

    void LoadImg(std::string_view url, DownCompleteDelegate completeFun, std::any customParam,
                 ErrorDelegate errorFunc, ProcessDelegate proFunc, std::int32_t priority,
                 float keepTime);
    void LoadSceneBundle(std::string_view url, DownCompleteDelegate completeFun,
                         std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                         std::int32_t priority, float keepTime, bool isReal);
    void LoadModuleResource(std::string_view url, DownCompleteDelegate completeFun,
                            std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                            std::int32_t priority, float keepTime);
    void LoadMap(std::string_view url, DownCompleteDelegate completeFun, std::any customParam,
                 ErrorDelegate errorFunc, ProcessDelegate proFunc, std::int32_t priority,
                 float keepTime);
    void LoadOnBackGround(std::string_view url, DownCompleteDelegate completeFun,
                          std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                          std::int32_t priority, float keepTime);
    void LoadAudio(std::string_view url, DownCompleteDelegate completeFun, std::any customParam,
                   ErrorDelegate errorFunc, ProcessDelegate proFunc, std::int32_t priority);
    void LoadMpt(std::string_view url, DownCompleteDelegate completeFun, std::any customParam,
                 ErrorDelegate errorFunc, ProcessDelegate proFunc, std::int32_t priority,
                 bool isReal);
    void LoadBackGround(std::string_view url, DownCompleteDelegate completeFun,
                        std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                        std::int32_t priority);
    void LoadTxt(std::string_view url, DownCompleteDelegate completeFun, std::any customParam,
                 ErrorDelegate errorFunc, ProcessDelegate proFunc, std::int32_t priority,
                 bool isReal);
    void LoadLua(std::string_view url, DownCompleteDelegate completeFun, std::any customParam,
                 ErrorDelegate errorFunc, ProcessDelegate proFunc, std::int32_t priority,
                 bool isReal);
    void LoadJson(std::string_view url, DownCompleteDelegate completeFun, std::any customParam,
                  ErrorDelegate errorFunc, ProcessDelegate proFunc, std::int32_t priority);
    void LoadFont(std::string_view url, DownCompleteDelegate completeFun, std::any customParam,
                  ErrorDelegate errorFunc, ProcessDelegate proFunc, std::int32_t priority);

    // Reads a local bundle at once; the completion runs before the call returns, also when the
    // read failed; the error callback never runs.
    void LoadSync(LoadFileType fileType, std::string_view url, DownCompleteDelegate completeFun,
                  std::any customParam, ErrorDelegate errorFun, float keepTime);
    void LoadModuleSync(std::string_view url, DownCompleteDelegate completeFun,
                        std::any customParam, ErrorDelegate errorFunc, std::int32_t priority);

    std::shared_ptr<LoadParam> getResource(std::string_view url, std::string_view charge);
    std::shared_ptr<LoadParam> getResource(const LoadRequest& lr, std::string_view charge);
    void returnResource(const std::shared_ptr<LoadParam>& lp, std::string_view charge);
    void returnResource(const std::shared_ptr<LoadParam>& lp, std::string_view charge,
                        std::string_view modelStrm, engine::GameObject* go);
    bool hasResource(std::string_view url) const;
    // The template of a scene object: the result's main asset, else the bundle's prefab.
    static std::shared_ptr<const engine::Prefab> GetSceneObject(
        const std::shared_ptr<LoadParam>& lp, std::string_view assetname);

    // Scripts' helpers: the named sprite of the result's atlases on an image, the result's
    // texture on a raw image. Nothing changes when the result holds neither.
    static void SetSprite(engine::Image* image, const std::shared_ptr<LoadParam>& lp,
                          std::string_view assetname);
    static void SetTexture(engine::RawImage* image, const std::shared_ptr<LoadParam>& lp);

    void removeLoad(std::string_view url, const DownCompleteDelegate& completeFun);
    void removeResource(std::string_view) {}
    std::int32_t onCheckDispose(bool delNoUse, const std::vector<LoadFileType>& checkTypes = {});
    void clearResource();
    // Development aid: appends each text as one line to "logs/outLog" + whole seconds since
    // start-up + ".txt" in writable storage, taking it off the list.
    static void woriteToFile(std::vector<std::string>& list);
    void printReferenceInfo() const;

    // Loads the manifest bundle directly, outside the queue; start it on a component.
    engine::Routine loadManifest();
    // Queues the manifest bundle (the development scene's way).
    void Initialize();
    void loadManifestComplete(LoadRequest& lr, const std::any& paramObj);
    void loadManifestFailed(LoadRequest& lr);

    // The pump: checks the loads in flight, starts waiting ones, releases every second.
    void OnFrame();
    // Blocks until the transfers and bundle decodes of the loads in flight are done, each for
    // at most `timeoutSeconds` (tests and synchronous loads: game time must not age a load
    // while its worker waits for a busy machine).
    void waitForInFlight(double timeoutSeconds) const;

    // A missing local Android copy named by a direct load is taken from the server instead.
    static std::string checkLoadFilePath(std::string_view localpath);

    void HandleLog(const std::string& logString, const std::string& stackTrace,
                   engine::LogType type);
    static void confirmQuit();

    NameMap<std::shared_ptr<LoadParam>> asset_map;
    float chectTime = 0;
    std::vector<RequestPtr> loading;
    std::map<int, std::int32_t> loadingLimit;
    std::map<int, std::int32_t> loadingNum;
    std::map<int, float> loadMark;
    std::int32_t MAX_LOAD_REQUEST = 3;
    std::vector<RequestPtr> waitForLoading;
    NameMap<AutoUpdateVo> webLoadDic;
    std::vector<RequestPtr> delayLoading;

  private:
    LoadManager();
    // Off the log hook and the frame timers, before a reset lets the loader go.
    void detach();

    void queue(LoadFileType fileType, std::string_view url, DownCompleteDelegate completeFun,
               std::any customParam, std::int32_t priority, ErrorDelegate errorFun,
               ProcessDelegate proFun, float keepTime, bool isReal, bool withDep);
    void holdBack(LoadFileType fileType, const std::string& name, DownCompleteDelegate completeFun,
                  std::any customParam, std::int32_t priority, ErrorDelegate errorFun,
                  ProcessDelegate proFun, float keepTime, bool isReal);
    RequestPtr pending(std::string_view name) const;
    void leavePending(const LoadRequest& request);
    RequestPtr heldBack(std::string_view name) const;
    void sortWaiting();
    void LoadDependencies(const std::string& name);
    void _startLoad();
    void ensurePumpRegistered();
    bool isLimited(const LoadRequest& request) const;
    void setNextLoadTime(const LoadRequest& request);
    void finish(const RequestPtr& request);
    void fail(const RequestPtr& request);
    void doWhenLoaded(LoadRequest& request);
    void store(const std::string& name, std::shared_ptr<LoadParam> result);
    void forgetBundle(std::string_view name);
    void checkDelayLoad();
    static void openDiskFullBox();

    std::size_t logListener_ = 0;
    // The waiting or in-flight request of each name.
    NameMap<RequestPtr> pending_;
    // Requests started under their class's limit.
    std::vector<const LoadRequest*> counted_;
};
