/*
 * Loads resources by name and keeps the results in asset_map until they are disposed of. A call is
 * answered from the map, joined to a pending request of the same name, held back behind a
 * background load, or queued by priority. _startLoad moves queued requests to the loading list as
 * slots allow, and OnFrame polls those, stores each result and then runs the callbacks. For
 * bundles loaded with dependencies, the manifest must be present first, since it names what else
 * to queue. Callers take a result with getResource and give it back under the same tag.
 */
#include "resources/LoadManager.h"

#include <algorithm>
#include <filesystem>

#include "core/LogManager.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/RemoteLogSender.h"
#include "data/TextMgr.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/JsonAsset.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/platform/Application.h"
#include "engine/storage/FileSystem.h"
#include "engine/time/Time.h"
#include "resources/BundleLoadParam.h"
#include "resources/SpriteManager.h"
#include "resources/UrlManager.h"
#include "ui/TipDialog.h"

namespace {

constexpr std::string_view kAndroidLocalCopy = "files/MMOResources/Android";
constexpr float kSpacing = 0.05f;
// Lower than any clock reading, so a class with this mark does not wait for time.
constexpr float kNoWait = -2;

// The instance sits in a slot of its own so that reset can delete it and the next getInstance can
// build a new one.
std::unique_ptr<LoadManager>& instanceSlot() {
    static std::unique_ptr<LoadManager> instance;
    return instance;
}

float realTimeNow() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

std::string trimmed(std::string_view url) {
    return std::string(UrlManager::trimLeadingSlashes(url));
}

// Classes that pause for kSpacing seconds after a load ends before the next one of the class may
// start.
bool spacedAfterLoad(int loaderClass) {
    return loaderClass == LoadManager::LOADER_TYPE_T || loaderClass == LoadManager::LOADER_TYPE_U ||
           loaderClass == LoadManager::LOADER_TYPE_B;
}

// Compares by identity, not by name, as two requests for one name can exist in different lists.
template <typename List>
void eraseRequest(List& list, const LoadRequest* request) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& item) { return item.get() == request; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

NameSet LoadManager::initialSharedRes() {
    // Effects and sounds that nearly every screen uses again.
    NameSet names{"effects/uieffect/ui_kuan_zise",   "effects/uieffect/ui_kuan_huangse",
                  "effects/uieffect/ui_kuan_hongse", "effects/texture/effect00993",
                  "effects/texture/b-dg-009",        "effects/material/effect00057",
                  "effects/texture/effect00995",     "effects/materials/star4color",
                  "effects/uieffect/ui_main_icon",   "effects/texture/glow_185",
                  "uiimage/common/juese_bg"};
    // Adds "audio/gongji_1" to "audio/gongji_5".
    for (int i = 1; i <= 5; ++i) names.insert("audio/gongji_" + std::to_string(i));
    return names;
}

LoadManager& LoadManager::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new LoadManager());
    return *slot;
}

void LoadManager::reset() {
    if (auto& slot = instanceSlot()) {
        // The log listener and the frame timer both hold this object's address, so they are
        // unhooked before it is deleted.
        slot->detach();
        slot.reset();
    }
    m_AssetBundleManifest.reset();
    m_Dependencies.clear();
    m_atlasRes.clear();
    m_DownloadingErrors.clear();
    m_LoadedAssetBundles.clear();
    m_preloadedRes.clear();
    // The tables above are static and outlive the instance; this one goes back to its starting
    // names rather than to empty.
    m_sharedRes = initialSharedRes();
    m_isDep.clear();
    totalErrorSend = 0;
}

LoadManager::LoadManager() {
    // How many requests of a class may load at the same time: four for the first, one for each of
    // the others.
    loadingLimit = {{LOADER_TYPE_N, 4},
                    {LOADER_TYPE_T, 1},
                    {LOADER_TYPE_U, 1},
                    {LOADER_TYPE_M, 1},
                    {LOADER_TYPE_B, 1}};
    for (const auto& [loaderClass, limit] : loadingLimit) {
        loadingNum[loaderClass] = 0;
        // A mark in the past, so the first request of every class can start at once.
        loadMark[loaderClass] = -1;
    }
    logListener_ = engine::Log::addListener(
        [this](const std::string& text, const std::string& stackTrace, engine::LogType type) {
            HandleLog(text, stackTrace, type);
        });
    // This is the sender's own counter, separate from the totalErrorSend that HandleLog counts
    // with.
    RemoteLogSender::totalErrorSend = 20;
}

LoadManager::~LoadManager() = default;

void LoadManager::detach() {
    engine::Log::removeListener(logListener_);
    auto group = QOR_FrameTimerManager::getInstance("default");
    group->remove(QOR_FrameTimer::OnTick0::bind(this, &LoadManager::OnFrame));
}

void LoadManager::Load(LoadFileType fileType, std::string_view url,
                       DownCompleteDelegate completeFun, std::any customParam,
                       std::int32_t priority, ErrorDelegate errorFun, ProcessDelegate proFun,
                       float keepTime, bool isReal) {
    queue(fileType, url, std::move(completeFun), std::move(customParam), priority,
          std::move(errorFun), std::move(proFun), keepTime, isReal, false);
}

void LoadManager::LoadWithDep(LoadFileType fileType, std::string_view url,
                              DownCompleteDelegate completeFun, std::any customParam,
                              std::int32_t priority, ErrorDelegate errorFun, ProcessDelegate proFun,
                              float keepTime, bool isReal) {
    queue(fileType, url, std::move(completeFun), std::move(customParam), priority,
          std::move(errorFun), std::move(proFun), keepTime, isReal, true);
}

// The common path of Load and LoadWithDep. At most one request per name is waiting or loading, and
// later callers join it with their callbacks; the file kind, priority and isReal of the first
// caller then stay in force. withDep also queues what the manifest lists for the name and records
// the bundle. An empty name is ignored without calling back.
void LoadManager::queue(LoadFileType fileType, std::string_view url,
                        DownCompleteDelegate completeFun, std::any customParam,
                        std::int32_t priority, ErrorDelegate errorFun, ProcessDelegate proFun,
                        float keepTime, bool isReal, bool withDep) {
    const std::string name = trimmed(url);
    if (name.empty()) return;
    const bool background = fileType == LoadFileType::BACK_B;
    auto cached = asset_map.find(name);
    if (cached != asset_map.end()) {
        // A background result occupies the name, so a request of another kind is parked until that
        // result leaves the map.
        if (!background && cached->second->fileType == LoadFileType::BACK_B) {
            engine::Log::info((withDep ? "延迟加载3:" : "延迟加载1:") + name);
            holdBack(fileType, name, std::move(completeFun), std::move(customParam), priority,
                     std::move(errorFun), std::move(proFun), keepTime, isReal);
            return;
        }
        // A usable result is served before this call returns, so the caller must expect its
        // callback to run inside Load. The request passed to it is a local: the callback may use
        // it but must not keep its address.
        if (cached->second->checkRes()) {
            if (!completeFun) return;
            LoadRequest served(name, fileType, priority, isReal);
            served.AddRequester(std::move(completeFun), std::move(customParam), {}, {});
            served.CompleteCallBack();
            return;
        }
        // An unusable result does not end the call: the name is loaded again, and store later
        // destroys the old entry.
        engine::Log::error((withDep ? "无效资源在assetmap里面2?" : "无效资源在assetmap里面?") +
                           name);
    }
    RequestPtr request = pending(name);
    if (!request) {
        // Dependencies go first, and this also fills m_Dependencies, which isLimited reads when
        // the request is about to start.
        if (withDep) LoadDependencies(name);
        request = std::make_shared<LoadRequest>(name, fileType, priority, isReal);
        request->checkDep = withDep;
        waitForLoading.push_back(request);
        // The index covers the request both while it waits and while it loads; leavePending takes
        // it out at the end.
        pending_[name] = request;
        sortWaiting();
        if (withDep) {
            if (m_LoadedAssetBundles.contains(name)) {
                engine::Log::error(name + "没按照计划释放");
            } else {
                // The record makes LoadDependencies skip this bundle when another one needs it
                // too. forgetBundle removes it when the load fails or the result is disposed of.
                m_LoadedAssetBundles.emplace(
                    name, std::make_shared<LoadedAssetBundle>(m_atlasRes.contains(name)));
            }
        }
    } else if (request->fileType == LoadFileType::BACK_B && !background) {
        engine::Log::info((withDep ? "延迟加载4:" : "延迟加载2:") + name);
        holdBack(fileType, name, std::move(completeFun), std::move(customParam), priority,
                 std::move(errorFun), std::move(proFun), keepTime, isReal);
        return;
    }
    request->keepTime(keepTime);
    // Callbacks are attached before _startLoad, so the request never starts without its requester.
    request->AddRequester(std::move(completeFun), std::move(customParam), std::move(errorFun),
                          std::move(proFun));
    _startLoad();
}

// Parks a request while a background load owns its name. One parked request per name collects all
// callers, and nothing starts here: checkDelayLoad moves it to the waiting list once the name is
// free.
void LoadManager::holdBack(LoadFileType fileType, const std::string& name,
                           DownCompleteDelegate completeFun, std::any customParam,
                           std::int32_t priority, ErrorDelegate errorFun, ProcessDelegate proFun,
                           float keepTime, bool isReal) {
    RequestPtr request = heldBack(name);
    if (!request) {
        request = std::make_shared<LoadRequest>(name, fileType, priority, isReal);
        delayLoading.push_back(request);
    }
    request->keepTime(keepTime);
    request->AddRequester(std::move(completeFun), std::move(customParam), std::move(errorFun),
                          std::move(proFun));
}

LoadManager::RequestPtr LoadManager::pending(std::string_view name) const {
    auto it = pending_.find(name);
    return it == pending_.end() ? nullptr : it->second;
}

// The identity test keeps a newer request of the same name in the index when an older one ends.
void LoadManager::leavePending(const LoadRequest& request) {
    auto it = pending_.find(request.url());
    if (it != pending_.end() && it->second.get() == &request) pending_.erase(it);
}

LoadManager::RequestPtr LoadManager::heldBack(std::string_view name) const {
    for (const auto& request : delayLoading) {
        if (request->url() == name) return request;
    }
    return nullptr;
}

void LoadManager::sortWaiting() {
    // An exchange sort, not a stable one: scripts rely on the order it gives equal priorities.
    // On a list that the sort left ordered, only the comparisons with the appended last entry
    // can swap, so those alone give the same order.
    auto& list = waitForLoading;
    // The range below ends one before the last entry, which needs at least one entry to exist.
    if (list.empty()) return;
    const bool ordered = std::is_sorted(list.begin(), list.end() - 1,
                                        [](auto& a, auto& b) { return a->priority > b->priority; });
    // Highest priority first. Example with an ordered list: a and b of priority 3, then c of
    // priority 4 appended. c swaps with a, giving c, b, a; b and a are equal and stay, so b now
    // stands before a.
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t j = ordered ? list.size() - 1 : i + 1; j < list.size(); ++j) {
            if (j > i && list[i]->priority < list[j]->priority) std::swap(list[i], list[j]);
        }
    }
}

// Queues the bundles that the manifest lists for a name and remembers the list. Without a manifest
// it logs an error and returns, and the bundle itself is still loaded by the caller.
void LoadManager::LoadDependencies(const std::string& name) {
    if (!m_AssetBundleManifest) {
        engine::Log::error(
            "Please initialize AssetBundleManifest by calling AssetBundleManager.Initialize() :" +
            name);
        return;
    }
    auto dependencies = m_AssetBundleManifest->allDependencies(name);
    if (dependencies.empty()) return;
    if (name == "scene/gamelogin") {
        engine::Log::info("gamelogin临时特殊处理");
        // For this one scene, dependencies with "wedding" in their name are neither remembered nor
        // loaded.
        std::erase_if(dependencies, [](const std::string& dependency) {
            return dependency.find("wedding") != std::string::npos;
        });
    }
    if (m_Dependencies.contains(name)) {
        engine::Log::error(name + "已经加载了依赖");
    } else {
        m_Dependencies.emplace(name, dependencies);
    }
    for (const auto& dependency : dependencies) {
        // A recorded or preloaded bundle is not queued again, which also stops several parents
        // from loading a shared dependency twice.
        if (m_LoadedAssetBundles.contains(dependency) || m_preloadedRes.contains(dependency)) {
            auto cached = asset_map.find(dependency);
            if (cached != asset_map.end()) cached->second->checkRes();
            continue;
        }
        engine::Log::info("加载依赖:" + dependency);
        // Marked before the call below, because that call may start the request at once and
        // isLimited must already see the mark. finish and fail leave the mark in place.
        m_isDep.insert(dependency);
        // Dependencies carry priority 50, a keep time of 30 and no callbacks; each goes through
        // queue and brings in its own dependencies.
        LoadWithDep(LoadFileType::BUNDLE, dependency, {}, std::any(true), 50, {}, {}, 30, false);
    }
}

// Bundles with dependencies, and the dependencies themselves, take no slot and ignore the time
// mark, so they cannot be stuck behind a full class.
bool LoadManager::isLimited(const LoadRequest& request) const {
    return !m_Dependencies.contains(request.url()) && !m_isDep.contains(request.url());
}

// Starts every waiting request that may start now, in list order. A request whose class is full or
// paused is stepped over, so it does not block other classes behind it.
void LoadManager::_startLoad() {
    const float now = realTimeNow();
    for (std::size_t i = 0; i < waitForLoading.size();) {
        RequestPtr request = waitForLoading[i];
        const int loaderClass = loaderClassOf(request->fileType);
        const bool limited = isLimited(*request);
        // With a limit of 4 and 4 running, 4 - 4 is 0 and the request waits; with 3 running it
        // starts if the mark has passed.
        if (limited && (loadingLimit[loaderClass] - loadingNum[loaderClass] <= 0 ||
                        now < loadMark[loaderClass])) {
            ++i;
            continue;
        }
        // The next request moves into place i, so the index is not raised on this path.
        waitForLoading.erase(waitForLoading.begin() + static_cast<std::ptrdiff_t>(i));
        loading.push_back(request);
        loadMark[loaderClass] = kNoWait;
        if (limited) {
            ++loadingNum[loaderClass];
            // Remembers who took a slot. isLimited can answer differently when the load ends, as
            // the dependency tables change meanwhile, and asking again then could give back a slot
            // that was never taken.
            counted_.push_back(request.get());
        }
        request->startLoad();
        ensurePumpRegistered();
    }
}

// Adds the frame callback once; a second entry would poll every request twice per frame.
void LoadManager::ensurePumpRegistered() {
    auto group = QOR_FrameTimerManager::getInstance("default");
    auto pump = QOR_FrameTimer::OnTick0::bind(this, &LoadManager::OnFrame);
    if (!group->hasFunction(pump)) group->add("OnFrame_load", 1, 0, pump);
}

// Closes a request's use of its class: sets when the next one may start and gives back the slot if
// it took one. In a spaced class, a load ending at 12.00 s lets the next start at 12.05 s.
void LoadManager::setNextLoadTime(const LoadRequest& request) {
    const int loaderClass = loaderClassOf(request.fileType);
    loadMark[loaderClass] = realTimeNow() + (spacedAfterLoad(loaderClass) ? kSpacing : 0.0f);
    auto counted = std::find(counted_.begin(), counted_.end(), &request);
    // A request that started without a slot still moves the time mark but must not lower the
    // count.
    if (counted == counted_.end()) return;
    counted_.erase(counted);
    --loadingNum[loaderClass];
}

// One tick of the loader: polls the running requests, settles the ended ones, fills the freed
// slots and, about once a second, looks for results to dispose of.
void LoadManager::OnFrame() {
    // A copy: callbacks may queue, and a queued request may start, while the list is walked.
    auto inFlight = loading;
    for (const auto& request : inFlight) {
        switch (request->Check()) {
            case LoadRequest::kFinished:
                finish(request);
                break;
            case LoadRequest::kFailed:
                fail(request);
                break;
            default:
                request->ProcessCallBack();
        }
    }
    // Comes after the callbacks, so slots freed in this tick and requests queued by callbacks are
    // used in the same frame.
    _startLoad();
    // onCheckDispose sets chectTime itself, so a call from elsewhere also puts off this one.
    if (realTimeNow() - chectTime > 1) onCheckDispose(false);
}

// Blocks until the running transfers end but settles nothing: results are stored and callbacks run
// at the next OnFrame. The timeout applies to each wait separately, so several requests can take a
// multiple of it.
void LoadManager::waitForInFlight(double timeoutSeconds) const {
    for (const auto& request : loading) {
        if (request->wwwObj()) request->wwwObj()->waitForCompletion(timeoutSeconds);
        if (request->assetRequest()) request->assetRequest()->waitForCompletion(timeoutSeconds);
    }
}

// The order matters: the slot and the name are freed and the result is stored before the callbacks
// run. A callback can therefore call getResource for this name or queue another load. The caller's
// copy of the list keeps the request alive after it leaves loading.
void LoadManager::finish(const RequestPtr& request) {
    setNextLoadTime(*request);
    eraseRequest(loading, request.get());
    leavePending(*request);
    doWhenLoaded(*request);
    request->CompleteCallBack();
}

void LoadManager::fail(const RequestPtr& request) {
    const std::string& name = request->url();
    // Only the first failure of a name is kept; later ones do not replace its text. A failure
    // without text is stored as nullopt, which still marks the name as failed.
    if (!m_DownloadingErrors.contains(name)) {
        std::string why = request->errorText();
        m_DownloadingErrors.emplace(name,
                                    why.empty() ? std::nullopt : std::optional<std::string>(why));
    }
    setNextLoadTime(*request);
    eraseRequest(loading, request.get());
    leavePending(*request);
    // Dropping the records lets a later LoadWithDep ask for the dependencies again instead of
    // reporting a bundle that was not released.
    forgetBundle(name);
    request->ErrorCallBack();
}

// Puts the result of a finished request into the map when it is usable. Otherwise it is dropped,
// yet finish still runs the complete callbacks, so they must expect getResource to give null.
void LoadManager::doWhenLoaded(LoadRequest& request) {
    const std::string& name = request.url();
    auto result = request.getResource();
    if (result->checkRes()) {
        store(name, std::move(result));
    } else {
        if (asset_map.contains(name)) engine::Log::error("资源已经存在为何会重复加载");
        engine::Log::error("资源未成功加载:" + name);
        forgetBundle(name);
    }
    // The pending entry is gone by now, so a request parked behind this name may be able to move
    // on.
    checkDelayLoad();
}

void LoadManager::store(const std::string& name, std::shared_ptr<LoadParam> result) {
    auto old = asset_map.find(name);
    if (old != asset_map.end()) {
        // The old result is destroyed and erased first, because emplace leaves an existing entry
        // as it is. Holders of the old result keep a destroyed object.
        old->second->Destroy();
        asset_map.erase(old);
    }
    asset_map.emplace(name, std::move(result));
}

// Clears both bundle tables for a name together; a name in neither is fine.
void LoadManager::forgetBundle(std::string_view name) {
    if (auto record = m_LoadedAssetBundles.find(name); record != m_LoadedAssetBundles.end()) {
        m_LoadedAssetBundles.erase(record);
    }
    if (auto list = m_Dependencies.find(name); list != m_Dependencies.end()) {
        m_Dependencies.erase(list);
    }
}

// Moves the first parked request whose name is neither cached nor pending to the end of the
// waiting list. It moves one per call and does not start it; the next _startLoad does.
void LoadManager::checkDelayLoad() {
    for (auto it = delayLoading.begin(); it != delayLoading.end(); ++it) {
        const std::string& name = (*it)->url();
        if (asset_map.contains(name) || pending(name)) continue;
        engine::Log::info("延迟的开始加载了:" + name);
        waitForLoading.push_back(*it);
        pending_[name] = *it;
        delayLoading.erase(it);
        // The erase has made the iterator invalid, so the walk cannot go on. The name above stays
        // valid because the waiting list holds the request.
        return;
    }
}

// Takes one callback off a request, pending or parked. A request left without requesters is
// dropped only while it still waits; one already loading runs on and its result is stored as
// usual.
void LoadManager::removeLoad(std::string_view url, const DownCompleteDelegate& completeFun) {
    const std::string name = trimmed(url);
    if (RequestPtr request = pending(name)) {
        const bool emptied = request->DelRequester(completeFun);
        auto waiting = std::find(waitForLoading.begin(), waitForLoading.end(), request);
        if (emptied && waiting != waitForLoading.end()) {
            // The bundle was recorded when it was queued, so the record has to go with the
            // request, or the next load would report it as not released.
            if (m_LoadedAssetBundles.contains(name)) {
                engine::Log::info("没加载完就移除" + name);
                forgetBundle(name);
            }
            waitForLoading.erase(waiting);
            leavePending(*request);
        }
    }
    if (RequestPtr held = heldBack(name)) {
        if (held->DelRequester(completeFun)) eraseRequest(delayLoading, held.get());
    }
    checkDelayLoad();
}

// Disposes of the results that agree to it and returns how many went. An empty checkTypes means
// every kind; otherwise results of kinds not listed are passed over.
std::int32_t LoadManager::onCheckDispose(bool delNoUse,
                                         const std::vector<LoadFileType>& checkTypes) {
    chectTime = realTimeNow();
    // Names are collected first and removed in a second pass, since erasing during the walk would
    // break the loop over the map.
    std::vector<std::string> going;
    for (const auto& [name, result] : asset_map) {
        if (!checkTypes.empty() &&
            std::find(checkTypes.begin(), checkTypes.end(), result->fileType) == checkTypes.end()) {
            continue;
        }
        if (result->checkDispose(delNoUse)) going.push_back(name);
    }
    for (const auto& name : going) {
        auto it = asset_map.find(name);
        it->second->Destroy();
        asset_map.erase(it);
        forgetBundle(name);
    }
    // Removing a background result may free the name a parked request waits for.
    checkDelayLoad();
    return static_cast<std::int32_t>(going.size());
}

void LoadManager::clearResource() {
    onCheckDispose(false);
    // Runs after the disposal, so assets released by it can be unloaded in the same call.
    engine::Bundle::unloadUnusedAssets();
    engine::Log::info("clearResource");
    LogManager::getInstance().showLog("clearResource");
}

// Empties the list into a log file from the front. Each line is removed only after it was written,
// so after a failed write the rest is still in the list and the caller can try again.
void LoadManager::woriteToFile(std::vector<std::string>& list) {
    // The fraction is cut off: at 12.9 s the file is "outLog12.txt", and calls within the same
    // second append to one file.
    const auto seconds = static_cast<std::int64_t>(engine::Time::realtimeSinceStartup());
    const auto file = engine::Application::storageFolder() / "logs" /
                      ("outLog" + std::to_string(seconds) + ".txt");
    std::error_code error;
    // An error here is not tested; a missing folder shows up when the first line cannot be
    // appended.
    std::filesystem::create_directories(file.parent_path(), error);
    while (!list.empty()) {
        if (!engine::FileSystem::appendLine(file, list.front())) {
            engine::Log::warning("outLog写入失败:" + file.string());
            return;
        }
        list.erase(list.begin());
    }
}

void LoadManager::printReferenceInfo() const {
    for (const auto& [name, result] : asset_map) result->printReference();
}

std::shared_ptr<LoadParam> LoadManager::getResource(std::string_view url, std::string_view charge) {
    auto it = asset_map.find(UrlManager::trimLeadingSlashes(url));
    if (it == asset_map.end()) return nullptr;
    // Takes a reference under the charge tag; each successful call needs a returnResource with the
    // same tag. Null means nothing was cached and nothing has to be returned.
    it->second->getOut(charge);
    return it->second;
}

std::shared_ptr<LoadParam> LoadManager::getResource(const LoadRequest& lr,
                                                    std::string_view charge) {
    return getResource(lr.url(), charge);
}

void LoadManager::returnResource(const std::shared_ptr<LoadParam>& lp, std::string_view charge) {
    if (lp) lp->returnTo(charge);
}

void LoadManager::returnResource(const std::shared_ptr<LoadParam>& lp, std::string_view charge,
                                 std::string_view modelStrm, engine::GameObject* go) {
    auto bundleResult = std::dynamic_pointer_cast<BundleLoadParam>(lp);
    // For any other kind of result, or for null, only the reference is returned and the object is
    // left as it is.
    if (bundleResult) {
        bundleResult->returnTo(charge, modelStrm, go);
    } else {
        returnResource(lp, charge);
    }
}

bool LoadManager::hasResource(std::string_view url) const {
    // The name is looked up as given, while names are stored without leading slashes.
    return asset_map.contains(url);
}

// Gives the model's template, not a copy in the scene, and takes no reference. A main asset
// decides alone: if it is not a prefab the answer is null and the bundle is not searched.
std::shared_ptr<const engine::Prefab> LoadManager::GetSceneObject(
    const std::shared_ptr<LoadParam>& lp, std::string_view assetname) {
    if (!lp) return nullptr;
    auto prefabOf =
        [&](const std::shared_ptr<engine::Asset>& asset) -> std::shared_ptr<const engine::Prefab> {
        auto json = std::dynamic_pointer_cast<engine::JsonAsset>(asset);
        if (!json || json->kind() != engine::AssetKind::Prefab || json->isDestroyed()) {
            return nullptr;
        }
        return engine::Prefab::fromJson(json->tree(), lp->url + "/" + json->name());
    };
    if (lp->mainAsset) return prefabOf(lp->mainAsset);
    if (!lp->assetbundle || lp->assetbundle->isUnloaded()) return nullptr;
    return prefabOf(lp->assetbundle->load(assetname, engine::AssetKind::Prefab));
}

void LoadManager::SetSprite(engine::Image* image, const std::shared_ptr<LoadParam>& lp,
                            std::string_view assetname) {
    if (!image || !lp) return;
    // When the sprite is not found the image keeps the one it shows.
    if (auto sprite = SpriteManager::find(lp->assetbundle, assetname)) image->setSprite(*sprite);
}

void LoadManager::SetTexture(engine::RawImage* image, const std::shared_ptr<LoadParam>& lp) {
    if (image && lp && lp->texture2d) image->setTexture(lp->texture2d);
}

// Loads in the calling thread, past the waiting list, the slots and the dependencies, and calls
// back before it returns. A usable cached result is served without loading.
void LoadManager::LoadSync(LoadFileType fileType, std::string_view url,
                           DownCompleteDelegate completeFun, std::any customParam,
                           ErrorDelegate errorFun, float keepTime) {
    const std::string name = trimmed(url);
    if (name.empty()) return;
    auto cached = asset_map.find(name);
    if (cached != asset_map.end() && cached->second->checkRes()) {
        if (!completeFun) return;
        LoadRequest served(name, fileType, 0, false);
        served.AddRequester(std::move(completeFun), std::move(customParam), {}, {});
        served.CompleteCallBack();
        return;
    }
    LoadRequest request(name, fileType, 0, false);
    request.keepTime(keepTime);
    request.AddRequester(std::move(completeFun), std::move(customParam), std::move(errorFun), {});
    if (auto result = request.getResourceAsyc()) {
        // A cached but unusable result under this name is destroyed and replaced here.
        store(name, std::move(result));
    } else {
        engine::Log::error("资源未成功加载:" + name);
        forgetBundle(name);
    }
    // Runs after a failed load too, so the callback has to check what getResource gives.
    request.CompleteCallBack();
}

void LoadManager::LoadModuleSync(std::string_view url, DownCompleteDelegate completeFun,
                                 std::any customParam, ErrorDelegate errorFunc,
                                 std::int32_t priority) {
    LoadSync(LoadFileType::ATLAS, url, std::move(completeFun), std::move(customParam),
             std::move(errorFunc), static_cast<float>(priority));
}

// Fetches the manifest with a web request of its own instead of the loading queue, as a routine
// that waits over several frames. If a manifest is already there it ends at once and does not
// queue the effect at the end.
engine::Routine LoadManager::loadManifest() {
    if (m_AssetBundleManifest) {
        engine::Log::info("manifest已经加载2");
        co_return;
    }
    auto folder = UrlManager::PlatformFolderForAssetBundles();
    const std::string address(
        UrlManager::GetRealResourcesRootPath(folder ? *folder : std::string_view(), false).rsUrl);
    engine::Log::info("www加载:" + address);
    auto request = engine::WebRequest::get(address);
    request->send();
    // The routine's own handle keeps the request alive while it waits.
    co_await engine::waitUntil([pending = request.get()] { return pending->isDone(); });
    // A failed or empty download gives no bundle, and through it no manifest, so the error branch
    // below covers each of these cases.
    auto bundle = request->hasError() || request->bytes().empty()
                      ? nullptr
                      : engine::Bundle::openRequest(*request);
    auto manifest = bundle ? bundle->load<engine::BundleManifest>(
                                 engine::BundleManifest::kAssetName, engine::AssetKind::Manifest)
                           : nullptr;
    // Done after the manifest was taken out, as the bundle is not needed any more.
    if (bundle) bundle->unload(false);
    if (manifest) {
        m_AssetBundleManifest = std::move(manifest);
        engine::Log::info("manifest加载完成2");
    } else {
        engine::Log::error("manifest加载失败2" + request->error());
    }
    // Queued after success and failure alike. It stands after the assignment because LoadWithDep
    // needs the manifest; without one only the bundle itself is loaded.
    LoadWithDep(LoadFileType::BUNDLE, "effects/texture/glow_185", {}, {}, 2, {}, {}, 5, false);
}

// The second way to get the manifest, through the ordinary queue. It uses Load because
// dependencies cannot be looked up before the manifest exists. With no platform folder the name is
// empty and queue returns without a callback.
void LoadManager::Initialize() {
    if (m_AssetBundleManifest) {
        engine::Log::info("manifest已经加载");
        return;
    }
    engine::Log::info("开始加载manifest");
    auto folder = UrlManager::PlatformFolderForAssetBundles();
    Load(LoadFileType::BUNDLE, folder ? *folder : std::string_view(),
         DownCompleteDelegate::bind(this, &LoadManager::loadManifestComplete), {}, 50,
         ErrorDelegate::bind(this, &LoadManager::loadManifestFailed), {}, 5, false);
}

void LoadManager::loadManifestComplete(LoadRequest& lr, const std::any&) {
    auto result = getResource(lr, "Manifest");
    if (result && result->assetbundle) {
        m_AssetBundleManifest = result->assetbundle->load<engine::BundleManifest>(
            engine::BundleManifest::kAssetName, engine::AssetKind::Manifest);
    }
    // The reference goes back at once; the manifest has its own shared pointer and does not depend
    // on the tag.
    returnResource(result, "Manifest");
    engine::Log::info("manifest加载完成");
}

void LoadManager::loadManifestFailed(LoadRequest&) {
    engine::Log::info("manifest加载失败");
}

// Replaces a path into the Android local copy by its server address when the file is missing. A
// missing ".../files/MMOResources/Android/ui/a" becomes the server path of "ui/a"; paths without
// that folder, or starting with it, come back unchanged.
std::string LoadManager::checkLoadFilePath(std::string_view localpath) {
    auto at = localpath.find(kAndroidLocalCopy);
    if (at == std::string_view::npos || at == 0) return std::string(localpath);
    std::string_view file = localpath;
    // The file system test needs a plain path, so the url prefix is cut off for the test only; the
    // caller gets the path back with it.
    if (file.starts_with(UrlManager::FIX_FILE_PATH))
        file.remove_prefix(UrlManager::FIX_FILE_PATH.size());
    std::error_code error;
    // An error while testing counts as missing, so the server address is used then too.
    if (std::filesystem::exists(std::filesystem::path(file), error)) return std::string(localpath);
    auto rest = localpath.substr(at + kAndroidLocalCopy.size());
    if (rest.starts_with('/')) rest.remove_prefix(1);
    std::string address = UrlManager::GetServerFilePath(rest);
    engine::Log::error("本地文件丢失，从网络加载" + address);
    return address;
}

void LoadManager::HandleLog(const std::string& logString, const std::string& stackTrace,
                            engine::LogType type) {
    // Ten reports are let through: the tenth arrives with the counter at 9, the next finds 10 and
    // stops. The disk message below stops with them.
    if (totalErrorSend > 9) return;
    const bool error = type == engine::LogType::Error || type == engine::LogType::Exception;
    // A plain message passes too when its text contains "Exception".
    if (!error && logString.find("Exception") == std::string::npos) return;
    // Raised before sending, so if sending logs an error and this listener is entered again, the
    // count still grows and the chain ends.
    ++totalErrorSend;
    RemoteLogSender::SendServerError(logString + stackTrace);
    if (logString.find("Disk full") != std::string::npos) openDiskFullBox();
}

void LoadManager::confirmQuit() {
    engine::Application::quit();
}

void LoadManager::openDiskFullBox() {
    // A full disk tends to fail many writes in a row, and this keeps the boxes from piling up.
    if (TipDialog::IsOpen()) return;
    TipDialog::Show(TextMgr::getUITranslation("存储空间已满，请保留足够的空间"),
                    VoidCallback(&LoadManager::confirmQuit), {}, TextMgr::getUITranslation("退出"),
                    "Cancel", 0, 0, 1, 420, 250);
}

void LoadManager::LoadImg(std::string_view url, DownCompleteDelegate completeFun,
                          std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                          std::int32_t priority, float keepTime) {
    Load(LoadFileType::IMG, url, std::move(completeFun), std::move(customParam), priority,
         std::move(errorFunc), std::move(proFunc), keepTime, false);
}

void LoadManager::LoadSceneBundle(std::string_view url, DownCompleteDelegate completeFun,
                                  std::any customParam, ErrorDelegate errorFunc,
                                  ProcessDelegate proFunc, std::int32_t priority, float keepTime,
                                  bool isReal) {
    // The one wrapper of this group that also loads the bundle's dependencies.
    LoadWithDep(LoadFileType::BUNDLE, url, std::move(completeFun), std::move(customParam), priority,
                std::move(errorFunc), std::move(proFunc), keepTime, isReal);
}

void LoadManager::LoadModuleResource(std::string_view url, DownCompleteDelegate completeFun,
                                     std::any customParam, ErrorDelegate errorFunc,
                                     ProcessDelegate proFunc, std::int32_t priority,
                                     float keepTime) {
    Load(LoadFileType::ATLAS, url, std::move(completeFun), std::move(customParam), priority,
         std::move(errorFunc), std::move(proFunc), keepTime, false);
}

void LoadManager::LoadMap(std::string_view url, DownCompleteDelegate completeFun,
                          std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                          std::int32_t priority, float keepTime) {
    Load(LoadFileType::MAP, url, std::move(completeFun), std::move(customParam), priority,
         std::move(errorFunc), std::move(proFunc), keepTime, false);
}

void LoadManager::LoadOnBackGround(std::string_view url, DownCompleteDelegate completeFun,
                                   std::any customParam, ErrorDelegate errorFunc,
                                   ProcessDelegate proFunc, std::int32_t priority, float keepTime) {
    // While such a load or its result holds the name, requests of other kinds for it are parked.
    Load(LoadFileType::BACK_B, url, std::move(completeFun), std::move(customParam), priority,
         std::move(errorFunc), std::move(proFunc), keepTime, false);
}

void LoadManager::LoadAudio(std::string_view url, DownCompleteDelegate completeFun,
                            std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                            std::int32_t priority) {
    // This is the folder with no sound name after it, so there is nothing to load and no callback
    // follows.
    if (url == "audio/") {
        engine::Log::error("加载空音效");
        return;
    }
    Load(LoadFileType::AUDIO, url, std::move(completeFun), std::move(customParam), priority,
         std::move(errorFunc), std::move(proFunc), 10, false);
}

void LoadManager::LoadMpt(std::string_view url, DownCompleteDelegate completeFun,
                          std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                          std::int32_t priority, bool isReal) {
    Load(LoadFileType::BINARY, url, std::move(completeFun), std::move(customParam), priority,
         std::move(errorFunc), std::move(proFunc), 0, isReal);
}

void LoadManager::LoadBackGround(std::string_view url, DownCompleteDelegate completeFun,
                                 std::any customParam, ErrorDelegate errorFunc,
                                 ProcessDelegate proFunc, std::int32_t priority) {
    // Loads as BINARY, not as BACK_B, so later requests for the name join it instead of being
    // parked.
    LoadMpt(url, std::move(completeFun), std::move(customParam), std::move(errorFunc),
            std::move(proFunc), priority, false);
}

void LoadManager::LoadTxt(std::string_view url, DownCompleteDelegate completeFun,
                          std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                          std::int32_t priority, bool isReal) {
    Load(LoadFileType::TXT, url, std::move(completeFun), std::move(customParam), priority,
         std::move(errorFunc), std::move(proFunc), 0, isReal);
}

void LoadManager::LoadLua(std::string_view url, DownCompleteDelegate completeFun,
                          std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                          std::int32_t priority, bool isReal) {
    Load(LoadFileType::LUA, url, std::move(completeFun), std::move(customParam), priority,
         std::move(errorFunc), std::move(proFunc), 0, isReal);
}

void LoadManager::LoadJson(std::string_view url, DownCompleteDelegate completeFun,
                           std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                           std::int32_t priority) {
    // Always asks with isReal true, unlike the text and script loads, where the caller chooses.
    Load(LoadFileType::JSON, url, std::move(completeFun), std::move(customParam), priority,
         std::move(errorFunc), std::move(proFunc), 0, true);
}

void LoadManager::LoadFont(std::string_view url, DownCompleteDelegate completeFun,
                           std::any customParam, ErrorDelegate errorFunc, ProcessDelegate proFunc,
                           std::int32_t priority) {
    // Fonts count against the same loader class as images and atlases, so they wait for each
    // other's slots.
    Load(LoadFileType::FONT, url, std::move(completeFun), std::move(customParam), priority,
         std::move(errorFunc), std::move(proFunc), 0, false);
}
