#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/core/Delegate.h"
#include "engine/web/WebRequest.h"
#include "resources/LoadFileType.h"
#include "resources/UrlStruct.h"

class LoadParam;
struct AutoUpdateVo;

// One pending load of the asset loader: the callers waiting for one resource name, its web
// request, its state checks and the result built from it. Made and driven by LoadManager;
// callbacks are compared by function and bound object. Main thread only.
class LoadRequest : public std::enable_shared_from_this<LoadRequest> {
  public:
    // The load finished; customParam is what the caller passed with the request.
    using DownCompleteDelegate =
        engine::Delegate<void(LoadRequest& request, const std::any& customParam)>;
    // The load failed or timed out.
    using ErrorDelegate = engine::Delegate<void(LoadRequest& request)>;
    // While the load runs: the web request's progress (0 to 1) and the bytes received so far.
    using ProcessDelegate = engine::Delegate<void(float processValue, std::int32_t fileTotalSize)>;

    struct Requester {
        DownCompleteDelegate completeFun;
        ErrorDelegate errorFun;
        ProcessDelegate processFun;
        std::any customParam;
    };

    static constexpr int kRunning = 0;
    static constexpr int kFinished = 1;
    static constexpr int kFailed = 2;

    // Time-out of local loads in seconds of game time; web addresses get 60.
    static inline float TIME_OUT = 15;
    // Content hosts: an unresolvable primary host switches the update server to the fallback.
    static inline std::string primaryContentHost = "res.primary.invalid";
    static inline std::string fallbackContentHost = "res.fallback.invalid";

    LoadRequest(std::string url, LoadFileType type, std::int32_t priority, bool isReal);
    ~LoadRequest();
    LoadRequest(const LoadRequest&) = delete;
    LoadRequest& operator=(const LoadRequest&) = delete;

    void AddRequester(DownCompleteDelegate completeFun, std::any customParam,
                      ErrorDelegate errorFun, ProcessDelegate proFun);
    // Removes the first requester with that completion; true when none is left.
    bool DelRequester(const DownCompleteDelegate& completeFun);
    // A callback's exception is not caught: it reaches the caller.
    void CompleteCallBack();
    // Last registered first; exceptions are contained. Then the clean-up.
    void ErrorCallBack();
    void ProcessCallBack();

    void startLoad();
    // kRunning, kFinished or kFailed.
    int Check();
    std::shared_ptr<LoadParam> getResource();
    // Reads the bundle of the resolved local file at once; null when it cannot be read.
    std::shared_ptr<LoadParam> getResourceAsyc();
    // The bundle of a finished web request, unscrambled on iPhone.
    static std::shared_ptr<engine::Bundle> GetAssetBundle(const engine::WebRequest& request);

    // The scrambled package path of a resource (ResourcePathScrambler).
    static std::string EncodePath(std::string_view path, std::string_view key,
                                  std::string_view rootpath, bool runtime);

    const std::string& url() const { return _url; }
    const std::string& requestURl();
    const std::shared_ptr<engine::WebRequest>& wwwObj() const { return _wwwObj; }
    // The decode of the arrived bundle's assets, once it has begun.
    const std::shared_ptr<engine::BundleLoadRequest>& assetRequest() const { return m_Request; }
    float keepTime() const { return _keepTime; }
    void keepTime(float seconds) { _keepTime = seconds; }
    // What made the load fail: the web request's error or the request's own check.
    std::string errorText() const;

    const std::vector<Requester>& requesters() const { return requestersList; }
    bool hasRequesters() const { return !requestersList.empty(); }
    bool isReal() const { return _isReal; }
    bool disposed() const { return _isDisposed; }
    float timeOut() const { return _TimeOut; }
    std::int32_t checks() const { return checkCount; }
    const std::string& waitingFor() const { return waitDep; }

    LoadFileType fileType;
    bool isTimeOut = false;
    std::int32_t priority;
    bool checkDep = false;

  private:
    int errorPath();
    int waitForDependencies();
    bool refetchBrokenLocalCopy();
    // The delivered bundle: the unscrambled copy when there is one, else the web request's.
    std::shared_ptr<engine::Bundle> bundle();
    bool wantsAllAssets() const;
    // A background file fetched for local storage must match its list entry.
    bool downloadMatchesEntry();
    void fillResult(LoadParam& result);
    void fillPicture(LoadParam& result);
    void saveFile(const AutoUpdateVo& entry);
    void saveIfListed();
    void lendDependencies(LoadParam& result);
    void disposeWebRequest();
    void cleanUp();
    std::shared_ptr<engine::Asset> firstLoadedAsset() const;

    bool _isReal;
    float _keepTime = 2;
    std::optional<std::string> _realUrl;
    std::string _url;
    std::optional<UrlStruct> _us;
    std::shared_ptr<engine::WebRequest> _wwwObj;
    bool _isDisposed = false;
    std::vector<Requester> requestersList;
    float startTime = 0;
    std::shared_ptr<engine::BundleLoadRequest> m_Request;
    std::shared_ptr<engine::Bundle> m_mixAssetBundle;
    std::shared_ptr<engine::Bundle> webBundle_;
    bool webBundleOpened_ = false;
    // The download was compared with its list entry (once per start).
    bool entryChecked_ = false;
    std::int32_t checkCount = 0;
    std::string waitDep;
    bool oneMoreTime = true;
    float _TimeOut = 15;
    std::string ownError_;
};
