/*
 * Carries one resource name from its address to a finished LoadParam. startLoad resolves the
 * address and sends the web request, so it must run before Check, which is polled and verifies the
 * download, opens and decodes a bundle and waits for dependencies before it reports kFinished;
 * getResource then builds the result. LoadManager's webLoadDic links these stages: startLoad
 * enters a name, Check compares the bytes with the entry, and building the result stores them and
 * removes the entry. ErrorCallBack ends a failed load with cleanUp. getResourceAsyc bypasses the
 * web request and reads a local bundle directly.
 */
#include "resources/LoadRequest.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "engine/assets/Font.h"
#include "engine/assets/Texture.h"
#include "engine/audio/AudioClip.h"
#include "engine/codec/Md5.h"
#include "engine/codec/Strings.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "resources/BundleLoadParam.h"
#include "resources/BundleOpeningRule.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/ResourcePathScrambler.h"
#include "resources/UrlManager.h"

namespace {

constexpr std::string_view kAndroidLocalCopy = "files/MMOResources/Android";

// Whether `text` occurs in `within` at a position after its first character.
bool containsAfterFirst(std::string_view within, std::string_view text) {
    auto at = within.find(text);
    return at != std::string_view::npos && at > 0;
}

float gameTimeNow() {
    return static_cast<float>(engine::Time::time());
}

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char above 127 can become.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The result is a view into the argument, so the string behind it must outlive the use.
std::string_view withoutFilePrefix(std::string_view address) {
    if (address.starts_with(UrlManager::FIX_FILE_PATH)) {
        address.remove_prefix(UrlManager::FIX_FILE_PATH.size());
    }
    return address;
}

// A dot anywhere in the name rules it out: "ui/icon" counts as a bundle, "ui/icon.png" and
// "ui.v2/icon" do not.
bool isBundleName(std::string_view name) {
    return name.find('.') == std::string_view::npos;
}

template <typename T>
std::shared_ptr<T> firstOf(const std::vector<std::shared_ptr<engine::Asset>>& assets) {
    for (const auto& asset : assets) {
        if (auto typed = std::dynamic_pointer_cast<T>(asset)) return typed;
    }
    return nullptr;
}

// Goes by the kind in the bundle's entry list and stops at the first match, so further clips in
// the same bundle are not considered.
std::shared_ptr<const engine::AudioClip> firstClip(engine::Bundle& bundle) {
    for (const auto& entry : bundle.entries()) {
        if (entry.kind == engine::AssetKind::AudioClip) {
            return engine::AudioClip::fromBundle(bundle, entry.name);
        }
    }
    return nullptr;
}

std::shared_ptr<const engine::Font> firstFont(engine::Bundle& bundle) {
    for (const auto& entry : bundle.entries()) {
        if (entry.kind == engine::AssetKind::Font)
            return engine::Font::fromBundle(bundle, entry.name);
    }
    return nullptr;
}

// Audio and fonts of a bundle read at once; false when the bundle holds none.
bool fillSoundOrFont(LoadParam& result, const std::shared_ptr<engine::Bundle>& bundle) {
    if (!bundle) return false;
    // Any type other than AUDIO is read as a font, so callers must pass only AUDIO or FONT; both
    // callers here select those two cases first.
    if (result.fileType == LoadFileType::AUDIO) {
        result.audioClip = firstClip(*bundle);
        if (!result.audioClip) return false;
    } else {
        result.font = firstFont(*bundle);
        if (!result.font) return false;
    }
    // The bundle is attached only once a clip or font was found. Otherwise the result stays
    // without payload and LoadParam::checkRes reports it as missing.
    result.assetbundle = bundle;
    return true;
}

// The name set here is also the tag under which the result returns its dependencies on Destroy, so
// it must equal the name lendDependencies borrows with. Only BUNDLE gets the derived type; ATLAS
// uses the plain one.
std::shared_ptr<LoadParam> makeResult(const std::string& name, LoadFileType type, float keep) {
    std::shared_ptr<LoadParam> result = type == LoadFileType::BUNDLE
                                            ? std::make_shared<BundleLoadParam>()
                                            : std::make_shared<LoadParam>();
    result->url = name;
    result->fileType = type;
    result->keepTime(keep);
    return result;
}

}  // namespace

LoadRequest::LoadRequest(std::string url, LoadFileType type, std::int32_t priority, bool isReal)
    : fileType(type), priority(priority), _isReal(isReal), _url(std::move(url)) {}

LoadRequest::~LoadRequest() = default;

void LoadRequest::AddRequester(DownCompleteDelegate completeFun, std::any customParam,
                               ErrorDelegate errorFun, ProcessDelegate proFun) {
    // A repeated completion is reported but still added, so it will be called twice. Requesters
    // without a completion are not compared. The test has to precede the push_back below, which
    // moves the arguments away.
    bool listed = completeFun &&
                  std::any_of(requestersList.begin(), requestersList.end(),
                              [&](const Requester& r) { return r.completeFun == completeFun; });
    if (listed) {
        bool background = customParam.type() == typeid(AutoUpdateVo);
        engine::Log::error((background ? "后台加载添加了同样的回调" : "添加了同样的回调") + _url);
    }
    requestersList.push_back(
        {std::move(completeFun), std::move(errorFun), std::move(proFun), std::move(customParam)});
}

// A completion registered twice needs two calls to go. The answer describes the list afterwards,
// so it is also true when nothing matched and the list was already empty.
bool LoadRequest::DelRequester(const DownCompleteDelegate& completeFun) {
    auto it = std::find_if(requestersList.begin(), requestersList.end(),
                           [&](const Requester& r) { return r.completeFun == completeFun; });
    if (it != requestersList.end()) requestersList.erase(it);
    return requestersList.empty();
}

void LoadRequest::CompleteCallBack() {
    // A copy: a callback may add or withdraw requesters of this request.
    auto requesters = requestersList;
    // A requester withdrawn by an earlier callback is still called in this round, and one added
    // meanwhile is not. An exception ends the loop, so the remaining requesters hear nothing.
    for (const auto& requester : requesters) {
        if (requester.completeFun) requester.completeFun(*this, requester.customParam);
    }
}

void LoadRequest::ErrorCallBack() {
    auto requesters = requestersList;
    for (auto it = requesters.rbegin(); it != requesters.rend(); ++it) {
        if (!it->errorFun) continue;
        // Contained one by one, so that a throwing callback stops neither the remaining ones nor
        // the clean-up after the loop.
        engine::Log::contained([&] { it->errorFun(*this); },
                               [&] { return "error callback of " + _url; });
    }
    cleanUp();
}

void LoadRequest::ProcessCallBack() {
    if (!_wwwObj) return;
    // Progress and byte count are read once, so all requesters of a round are told the same
    // values.
    float progress = _wwwObj->progress();
    auto bytes = static_cast<std::int32_t>(_wwwObj->downloadedBytes());
    auto requesters = requestersList;
    for (const auto& requester : requesters) {
        if (!requester.processFun) continue;
        engine::Log::contained([&] { requester.processFun(progress, bytes); },
                               [&] { return "progress callback of " + _url; });
    }
}

// Resolves the address on the first call and keeps it; later calls return the stored string until
// refetchBrokenLocalCopy resets it. A real request uses its name unchanged and leaves _us empty,
// which is why startLoad tests _us before reading it.
const std::string& LoadRequest::requestURl() {
    if (_realUrl) return *_realUrl;
    if (_isReal) return _realUrl.emplace(_url);
    _us = UrlManager::GetRealResourcesRootPath(_url, false);
    std::string address(_us->rsUrl);
    const auto& listed = FileVersionManager::modelUpdateListDic;
    auto entry = listed.find(_url);
    // The name built from the md5 is used only for background loads from the server, with the
    // parameter switched on and a list entry to take the md5 from. Other loads keep the plain
    // address.
    if (fileType == LoadFileType::BACK_B && _us->type == UrlStruct::kServer &&
        GameConfigParams::getParam("md5fn") == "1" && entry != listed.end()) {
        address = UrlManager::md5NamedUrl(address, entry->second.md5);
        engine::Log::info("使用md5文件名:" + address);
    }
    return _realUrl.emplace(std::move(address));
}

void LoadRequest::startLoad() {
    startTime = gameTimeNow();
    _TimeOut = TIME_OUT;
    // requestURl also fills _us, so this call has to come before the test of _us further down.
    _wwwObj = engine::WebRequest::get(requestURl());
    _isDisposed = false;
    // The bundle and the entry check belong to the previous download; a restart must open and
    // compare the new bytes again.
    webBundle_.reset();
    webBundleOpened_ = false;
    entryChecked_ = false;
    if (_wwwObj->url().find("http") != std::string::npos) _TimeOut = 60;
    // Marks the download for local storage. The entry makes Check compare size and md5 and makes
    // saveIfListed write the file; without one, both steps are skipped. An entry already present
    // is kept.
    if (!_isReal && _us && _us->type == UrlStruct::kServer && !UrlManager::serverRes) {
        auto& saving = LoadManager::getInstance().webLoadDic;
        auto entry = FileVersionManager::modelUpdateListDic.find(_url);
        if (entry != FileVersionManager::modelUpdateListDic.end() && !saving.contains(_url)) {
            saving.emplace(_url, entry->second);
        }
    }
    _wwwObj->setPriority(fileType == LoadFileType::BACK_B ? engine::WebRequest::Priority::Low
                                                          : engine::WebRequest::Priority::Normal);
    _wwwObj->send();
}

std::shared_ptr<engine::Bundle> LoadRequest::bundle() {
    if (m_mixAssetBundle) return m_mixAssetBundle;
    if (!webBundleOpened_ && _wwwObj && _wwwObj->isDone() && !_wwwObj->hasError()) {
        // Set before opening, so a bundle that fails to open is not tried again on every call; the
        // null is returned from then on until startLoad clears the flag.
        webBundleOpened_ = true;
        webBundle_ = engine::Bundle::openRequest(*_wwwObj);
    }
    return webBundle_;
}

// Decides whether Check decodes the contents ahead of time. Text, background and binary loads
// don't need the assets, and a name with a dot is not treated as a bundle.
bool LoadRequest::wantsAllAssets() const {
    return fileType != LoadFileType::TXT && fileType != LoadFileType::BACK_B &&
           fileType != LoadFileType::BINARY && isBundleName(_url);
}

// Null until the decode has finished, and also when none was started or it delivered nothing, so
// callers must handle null.
std::shared_ptr<engine::Asset> LoadRequest::firstLoadedAsset() const {
    if (!m_Request || !m_Request->isDone() || m_Request->assets().empty()) return nullptr;
    return m_Request->assets().front();
}

bool LoadRequest::downloadMatchesEntry() {
    auto& saving = LoadManager::getInstance().webLoadDic;
    auto entry = saving.find(_url);
    // Names without an entry are not meant for local storage and pass unchecked.
    if (entry == saving.end()) return true;
    const engine::Bytes& bytes = _wwwObj->bytes();
    const AutoUpdateVo& vo = entry->second;
    // The size is compared first, which spares hashing a truncated download. The listed md5 is
    // lowercased, so its letter case in the list does not matter.
    if (bytes.size() == static_cast<std::size_t>(vo.size) &&
        engine::Md5::hex(bytes) == lowerCase(vo.md5)) {
        return true;
    }
    // Kept because the web request itself succeeded and has no error to report; Check fails on it
    // and errorText prefers it.
    ownError_ = "文件大小不匹配:" + _url + " " + std::to_string(bytes.size());
    engine::Log::error(ownError_);
    // Fetched again from scratch by the next request of the name.
    saving.erase(entry);
    return false;
}

// One polling step. The stages run in a fixed order: web error, time-out, arrival, comparison with
// the list entry, bundle opening, asset decode, hand-over to the shared record, dependencies. A
// stage that is not ready returns kRunning, and the next call starts at the top again, so finished
// stages are guarded by flags or pointers.
int LoadRequest::Check() {
    ++checkCount;
    float now = gameTimeNow();
    if (_wwwObj->hasError()) return errorPath();
    // Both limits must be passed. With 15 seconds, a stall that jumps to 20 seconds after only 3
    // checks does not fail the load; the 16th check past the limit can.
    if (now - startTime > _TimeOut && checkCount > 15) {
        if (m_Request) {
            engine::Log::error(std::string("已经加载了资源但超时") +
                               (m_Request->isDone() ? "True" : "False"));
        }
        // One overrun is forgiven when the download is complete and no dependency was recorded as
        // awaited, which leaves time for the decode. The flag is then spent, so the next check
        // that gets here fails.
        if (oneMoreTime && _wwwObj->isDone() && waitDep.empty()) {
            oneMoreTime = false;
        } else {
            engine::Log::error(
                requestURl() + " load out time!" + std::to_string(_wwwObj->downloadedBytes()) +
                (_wwwObj->isDone() ? "True" : "False") + std::to_string(checkCount) + waitDep);
            isTimeOut = true;
            return kFailed;
        }
    }
    if (!_wwwObj->isDone()) return kRunning;
    if (!ownError_.empty()) return kFailed;
    // Hashing the whole download is costly, so it happens once per start and not on each poll
    // while the decode or a dependency is pending.
    if (!entryChecked_) {
        if (!downloadMatchesEntry()) return kFailed;
        entryChecked_ = true;
    }
    // Scrambled bytes are opened from an unscrambled copy in memory. It must exist before the
    // decode below, because bundle() prefers it to the web request's own bundle.
    if (!m_mixAssetBundle && BundleOpeningRule::isScrambled(_wwwObj->bytes())) {
        m_mixAssetBundle =
            engine::Bundle::openMemory(BundleOpeningRule::unscramble(_wwwObj->bytes()));
        if (!m_mixAssetBundle) {
            engine::Log::error("解密失败:" + _url);
            return kRunning;
        }
        engine::Log::info(m_mixAssetBundle->name());
    }
    if (!m_Request && wantsAllAssets()) {
        auto delivered = bundle();
        // Bundles with scenes are not decoded here; m_Request stays null and the load goes on
        // without waiting for assets.
        if (delivered && !delivered->hasScenes()) m_Request = delivered->loadAllAsync();
    }
    if (m_Request && !m_Request->isDone()) return kRunning;
    auto record = LoadManager::m_LoadedAssetBundles.find(_url);
    // Once: a shared record takes the assets out and lets the bundle go at arrival.
    if (record != LoadManager::m_LoadedAssetBundles.end() && !record->second->m_loaded) {
        record->second->setAssetBundle(bundle());
    }
    return checkDep ? waitForDependencies() : kFinished;
}

// A dependency counts as ready when it is cached, preloaded, or has a record that holds its
// bundle. The first one that is not ready ends the pass with kRunning; its name goes into waitDep
// for the time-out message.
int LoadRequest::waitForDependencies() {
    auto dependencies = LoadManager::m_Dependencies.find(_url);
    if (dependencies == LoadManager::m_Dependencies.end()) return kFinished;
    const auto& cache = LoadManager::getInstance().asset_map;
    for (const auto& dependency : dependencies->second) {
        if (cache.contains(dependency)) continue;
        if (LoadManager::m_DownloadingErrors.contains(_url)) {
            if (!oneMoreTime) engine::Log::error("重试发现错误");
            return kFinished;
        }
        if (LoadManager::m_preloadedRes.contains(dependency)) continue;
        auto arrived = LoadManager::m_LoadedAssetBundles.find(dependency);
        if (arrived == LoadManager::m_LoadedAssetBundles.end() || !arrived->second->m_AssetBundle) {
            waitDep = dependency;
            engine::Log::warning("依赖项还没加载完:" + dependency);
            return kRunning;
        }
    }
    return kFinished;
}

int LoadRequest::errorPath() {
    const std::string address = requestURl();
    engine::Log::error(address + " load error: " + _wwwObj->url() + _wwwObj->error());
    // An unresolved primary host is replaced in the stored update server, so addresses resolved
    // later can use the fallback. This request keeps its own address and still fails unless the
    // local copy branch below restarts it.
    if (_wwwObj->errorKind() == engine::WebError::HostNotResolved &&
        containsAfterFirst(_wwwObj->url(), primaryContentHost)) {
        std::string server = GameConfigParams::getParam(GameConfigParams::KEY_UpdateServer);
        engine::Strings::replaceAll(server, primaryContentHost, fallbackContentHost);
        GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, std::move(server));
        UrlManager::serverRootPath(UrlManager::serverRootPath());
    }
    if (!containsAfterFirst(address, kAndroidLocalCopy)) return kFailed;
    return refetchBrokenLocalCopy() ? kRunning : kFailed;
}

// Handles a file that is listed as local but absent on disk. Its entry moves from the local list
// to the update list and the load starts again with a newly resolved address. A file that does
// exist is not refetched, since its absence was not the cause.
bool LoadRequest::refetchBrokenLocalCopy() {
    std::filesystem::path file(withoutFilePrefix(requestURl()));
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        engine::Log::error("文件长度:" + std::to_string(std::filesystem::file_size(file, error)));
        return false;
    }
    auto& local = FileVersionManager::allFilesDic;
    auto entry = local.find(_url);
    if (entry != local.end()) {
        // Copied before the erase, which destroys the entry the iterator points to.
        AutoUpdateVo vo = entry->second;
        local.erase(entry);
        if (!FileVersionManager::modelUpdateListDic.contains(_url)) {
            FileVersionManager::modelUpdateListDic.emplace(_url, std::move(vo));
            // Without this reset startLoad would reuse the stored address of the absent file. The
            // local entry is already gone, so a second error finds nothing to move and does not
            // loop.
            _realUrl.reset();
            startLoad();
            return true;
        }
    }
    engine::Log::error("丢失:" + _url);
    return false;
}

std::string LoadRequest::errorText() const {
    if (!ownError_.empty()) return ownError_;
    return _wwwObj ? _wwwObj->error() : std::string();
}

std::shared_ptr<LoadParam> LoadRequest::getResource() {
    auto result = makeResult(_url, fileType, _keepTime);
    // An exception while filling still yields a result, possibly without payload, so callers have
    // to judge it by checkRes and not by the pointer alone.
    engine::Log::contained([&] { fillResult(*result); },
                           [&] { return requestURl() + " exception: "; });
    lendDependencies(*result);
    return result;
}

void LoadRequest::fillPicture(LoadParam& result) {
    // The engine's textures hold no mipmaps, so pictures and map pictures decode alike.
    std::string error;
    result.texture2d = engine::Texture::decode(_wwwObj->bytes(), _url, &error);
    if (!result.texture2d) {
        const bool webp = containsAfterFirst(requestURl(), "webp");
        engine::Log::error((webp ? "Webp Load Error : " : "图片解码失败:") + error);
    }
}

void LoadRequest::fillResult(LoadParam& result) {
    const bool mixed = m_mixAssetBundle != nullptr;
    auto textOf = [&](std::string_view warning) {
        if (mixed) engine::Log::error(std::string(warning) + _url);
        return _wwwObj->text();
    };
    switch (fileType) {
        case LoadFileType::IMG:
            if (_isDisposed) engine::Log::info("已dispose:" + _url);
            // A name without a dot may be a bundled picture. If no bundle opens, or the address
            // contains "webp", the bytes are decoded as a plain image instead.
            if (!containsAfterFirst(requestURl(), "webp") && isBundleName(_url) && bundle()) {
                result.assetbundle = bundle();
                auto first = std::dynamic_pointer_cast<engine::Texture>(firstLoadedAsset());
                if (first) {
                    engine::Log::info("加载ab图片" + requestURl());
                    result.texture2d = first;
                } else {
                    // With no texture as first decoded asset, the picture is looked up by the last
                    // part of the address: "a/b/icon" asks the bundle for "icon".
                    std::string_view address = requestURl();
                    auto slash = address.rfind('/');
                    auto last =
                        slash == std::string_view::npos ? address : address.substr(slash + 1);
                    result.texture2d =
                        result.assetbundle->load<engine::Texture>(last, engine::AssetKind::Texture);
                }
            } else if (_isDisposed) {
                engine::Log::error("重复调用dispose:" + _url);
            } else {
                fillPicture(result);
            }
            // Saved before the request is disposed, as saving reads its bytes. The call after the
            // switch then finds no entry and does nothing.
            saveIfListed();
            disposeWebRequest();
            break;
        case LoadFileType::MAP:
            fillPicture(result);
            break;
        case LoadFileType::BUNDLE:
        case LoadFileType::ATLAS:
            result.assetbundle = bundle();
            result.mainAsset = firstLoadedAsset();
            break;
        case LoadFileType::TXT:
            result.text = textOf("文本类型不加密:");
            break;
        case LoadFileType::LUA:
            result.text = textOf("Lua类型不加密:");
            break;
        case LoadFileType::JSON:
            result.text = std::string(engine::Strings::trim(textOf("JSON类型不加密:")));
            break;
        case LoadFileType::FBX:
            result.mainAsset = firstLoadedAsset();
            break;
        case LoadFileType::AUDIO:
        case LoadFileType::FONT:
            fillSoundOrFont(result, bundle());
            break;
        case LoadFileType::BACK_B:
            // Only a bundle is attached; other background files carry no payload, and checkRes
            // accepts them all the same. Their purpose is the save below.
            if (isBundleName(_url)) result.assetbundle = bundle();
            break;
        case LoadFileType::BINARY:
            result.byteArr = _wwwObj->bytes();
            break;
    }
    saveIfListed();
}

void LoadRequest::saveIfListed() {
    auto& saving = LoadManager::getInstance().webLoadDic;
    auto entry = saving.find(_url);
    if (entry == saving.end()) return;
    engine::Log::info("资源动态更新到本地:" + _url + " 类型:" + loadFileTypeName(fileType));
    saveFile(entry->second);
}

void LoadRequest::saveFile(const AutoUpdateVo& entry) {
    // Check() let only a download that matches its entry get this far.
    AutoUpdateVo vo = entry;
    // The file joins the local list only after it was written, so a failed write is not listed as
    // present.
    if (QOR_AutoUpdateUtil::saveFileToLocale(UrlManager::ResourcesRootPath(), vo.file,
                                             _wwwObj->bytes())) {
        FileVersionManager::addFileToLocalDic(vo);
    }
    // Removed whether or not the write succeeded. The parameter refers to this very entry and must
    // not be used afterwards.
    LoadManager::getInstance().webLoadDic.erase(_url);
}

void LoadRequest::lendDependencies(LoadParam& result) {
    if (!checkDep) return;
    auto dependencies = LoadManager::m_Dependencies.find(_url);
    if (dependencies == LoadManager::m_Dependencies.end()) return;
    auto& loader = LoadManager::getInstance();
    for (const auto& dependency : dependencies->second) {
        // A dependency that failed to load is left out, so the result may list fewer dependencies
        // than the table names.
        if (LoadManager::m_DownloadingErrors.contains(dependency)) continue;
        // Borrowed under this request's name; the reference stays counted until the result's
        // Destroy returns it with the same tag.
        if (auto lent = loader.getResource(dependency, _url)) {
            result.otherLoadParam.push_back(std::move(lent));
        }
    }
}

// Blocks until the bundle is read, despite its name, and needs no startLoad because only the
// resolved address is used. Types outside the listed cases are logged and give a result without
// payload, not null.
std::shared_ptr<LoadParam> LoadRequest::getResourceAsyc() {
    auto opened = engine::Bundle::openFile(std::filesystem::path(withoutFilePrefix(requestURl())));
    if (!opened) return nullptr;
    auto result = makeResult(_url, fileType, _keepTime);
    engine::Log::contained(
        [&] {
            switch (fileType) {
                case LoadFileType::BUNDLE:
                case LoadFileType::ATLAS:
                    result->assetbundle = opened;
                    break;
                case LoadFileType::FBX: {
                    auto all = opened->loadAll();
                    if (!all.empty()) result->mainAsset = all.front();
                    break;
                }
                case LoadFileType::AUDIO:
                case LoadFileType::FONT:
                    fillSoundOrFont(*result, opened);
                    break;
                default:
                    engine::Log::error(std::string("仅支持AB:") + loadFileTypeName(fileType));
            }
        },
        [&] { return requestURl() + " exception: "; });
    lendDependencies(*result);
    return result;
}

std::shared_ptr<engine::Bundle> LoadRequest::GetAssetBundle(const engine::WebRequest& request) {
    return BundleOpeningRule::open(request, "解密文件2:", "AB获取失败2:");
}

void LoadRequest::disposeWebRequest() {
    // Safe to repeat: after the first call the flag ends it here. The request object is kept, so
    // its address, bytes and error can still be asked for.
    if (_isDisposed || !_wwwObj) return;
    if (!_wwwObj->isDone()) _wwwObj->abort();
    _isDisposed = true;
}

void LoadRequest::cleanUp() {
    if (webBundle_ && _wwwObj && _wwwObj->isDone()) {
        engine::Log::error("可能已经加载的资源未释放");
        // Unloading with false leaves objects already taken from the bundle alive, as
        // LoadParam::Destroy does.
        webBundle_->unload(false);
        webBundle_.reset();
    }
    if (m_mixAssetBundle) {
        m_mixAssetBundle->unload(false);
        m_mixAssetBundle.reset();
    }
    // A transfer still running is left alone unless the "forcedispose" parameter exists; only then
    // does the disposal abort it.
    if (_wwwObj && (_wwwObj->isDone() || GameConfigParams::hasParam("forcedispose"))) {
        disposeWebRequest();
    }
}

std::string LoadRequest::EncodePath(std::string_view path, std::string_view key,
                                    std::string_view rootpath, bool runtime) {
    return ResourcePathScrambler::EncodePath(path, key, rootpath, runtime);
}
