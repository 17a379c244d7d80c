/*
 * Brings the resources shipped in the package into local storage when the copy there is older,
 * then hands over to UpdateApk. Start schedules beginUpdateResourceBg, which reads the local
 * version and asks for the server's; onServerVersion stores that answer in QOR_AutoUpdateUtil and
 * can lead straight on to ResourceVersionCompare. If unpacking is due, the package's file list
 * becomes the queue mapArr, and BeginLoadFile works through it one entry at a time. These routes
 * meet in saveVerionToFile, which schedules the hand-over. Two files hold different versions:
 * unPackageVersion.txt that of the package last unpacked, version.bytes that of the local
 * resources.
 */
#include "resources/UpdateResourceToSD.h"

#include <algorithm>
#include <cmath>

#include "data/QOR_Language.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/PathValidator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/UpdateApk.h"
#include "resources/UrlManager.h"
#include "ui/LoadingScreen.h"

namespace {

using Util = QOR_AutoUpdateUtil;

const engine::ComponentRegistration<UpdateResourceToSD> registration(
    engine::ComponentModule::MainGame, "UpdateResourceToSD");

std::string trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::shared_ptr<engine::WebRequest> fetch(const std::string& address) {
    auto request = engine::WebRequest::get(address);
    request->send();
    return request;
}

// The lambda owns a share of the request, so the request stays alive for as long as the wait does.
engine::RoutineWait arrivalOf(const std::shared_ptr<engine::WebRequest>& request) {
    return engine::waitUntil([request] { return request->isDone(); });
}

// An empty body counts as a failure here. The slice list in BeginLoadFile is tested without that
// rule, so an empty one is accepted and cuts nothing.
bool fetchFailed(const engine::WebRequest& request) {
    return !request.isDone() || request.hasError() || request.bytes().empty();
}

void setProgress(const std::string& text, int value) {
    if (auto* screen = LoadingScreen::getInstance()) screen->setPrgress(text, value);
}

// The text is copied out before the borrowed result goes back, so callers own what they get and
// have nothing to return.
std::string borrowedText(LoadRequest& request) {
    auto& loader = LoadManager::getInstance();
    auto result = loader.getResource(request, UpdateResourceToSD::kOwner);
    std::string text = result && result->text ? *result->text : std::string();
    loader.returnResource(result, UpdateResourceToSD::kOwner);
    return text;
}

}  // namespace

void UpdateResourceToSD::Start() {
    if (auto* bar = progressBar.get()) bar->setFillAmount(barValue);
    engine::Application::setSleepTimeout(engine::Application::kNeverSleep);
    engine::Application::setRunInBackground(true);
    Util::createDirectory(localRoot());
    mapArr.clear();
    unPackageVersionFile = localRoot() + "/unPackageVersion.txt";
    localeVersionFile = unPackageVersionFile;
    packageUpdateFile = UrlManager::GetInlayFilePath("update_config.txt");
    registerOperation("beginUpdateResourceBg", [this] { beginUpdateResourceBg(); });
    registerOperation("gotoUpdateApk", [this] { gotoUpdateApk(); });
    registerOperation("loadPackageList", [this] { loadPackageList(); });
    // In this mode UpdateApk::Start leads to the login, so no unpacking is scheduled. Otherwise
    // the 0 written below makes a first run count as older than a package with a positive version.
    if (UrlManager::serverRes) return;
    if (!engine::FileSystem::exists(unPackageVersionFile))
        Util::writeNumberFile(unPackageVersionFile, 0);
    Util::updateResourceToSd = this;
    invoke("beginUpdateResourceBg", kBeginDelay);
}

std::string UpdateResourceToSD::localRoot() const {
    return UrlManager::ResourcesRootPath();
}

void UpdateResourceToSD::beginUpdateResourceBg() {
    std::string path = localRoot() + "/version.bytes";
    // 0 stands for no local resource version, whether the file is missing or unreadable.
    // saveServerVerionToFile later decides by this number, so it is read before anything is
    // copied.
    Util::localBeginVersion = 0;
    if (engine::FileSystem::exists(path)) {
        if (auto version = Util::readNumberFile(path)) {
            Util::localBeginVersion = *version;
            engine::Log::info("本地资源版本(svn):" + std::to_string(*version));
        } else {
            engine::Log::info("本地还没有资源版本:" + path);
        }
    }
    loadServerVersion();
}

void UpdateResourceToSD::loadServerVersion() {
    std::string address = Util::getServerVersionPath();
    engine::Log::info("加载服务端版本文件:" + address);
    LoadManager::getInstance().LoadTxt(
        address + UrlManager::getNewTime(),
        LoadRequest::DownCompleteDelegate::bind(this, &UpdateResourceToSD::onServerVersion), {},
        LoadRequest::ErrorDelegate::bind(this, &UpdateResourceToSD::onServerVersionError), {}, 2,
        true);
}

// The first load counts as an attempt: with a limit of 3, two failures each start another load at
// once and the third opens the box.
void UpdateResourceToSD::onServerVersionError(LoadRequest&) {
    if (++loadServerVersionCount < kServerVersionAttempts) {
        loadServerVersion();
        return;
    }
    stopWithReconnectBox();
}

void UpdateResourceToSD::stopWithReconnectBox() {
    Util::showReconnectBox(QOR_Language::getValue(105024), QOR_Language::getValue(105011),
                           VoidCallback::bind(this, &UpdateResourceToSD::confirmReload));
}

// Also called by UpdateApk::restartChain. Without the reset, the first new failure after the box
// had been shown would open it again.
void UpdateResourceToSD::confirmReload() {
    loadServerVersionCount = 0;
    loadServerVersion();
}

void UpdateResourceToSD::onServerVersion(LoadRequest& request, const std::any&) {
    // Kept in one expression: the text from borrowedText is a temporary that ends with this
    // statement, so a view of its first line must not be stored for later use.
    readServerVersion(Util::firstLine(borrowedText(request)));
    if (Util::isIgnoreUpdateBgResource || !beginBackgroundPacks) {
        ResourceVersionCompare();
        return;
    }
    beginBackgroundPacks(*this);
}

void UpdateResourceToSD::readServerVersion(std::string_view line) {
    if (line.find('.') != std::string_view::npos) {
        if (auto version = Util::resourceVersion(line)) {
            Util::versionResourceServer = *version;
            engine::Log::info("服务端资源版本:" + std::to_string(*version));
        }
    }
    // Name and program version are taken together or not at all, so that one cannot be paired with
    // an older value of the other. A line that does not parse leaves the earlier values standing.
    // UpdateApk::SetApkPath adds the extension to this name later.
    auto name = Util::installerName(line);
    auto program = Util::programVersion(line, 3);
    if (name && program) {
        Util::APK_NAME = *name;
        Util::versionProgramServer = *program;
        engine::Log::info("服务端程序版本:" + std::to_string(*program));
    }
}

void UpdateResourceToSD::ResourceVersionCompare() {
    if (!engine::FileSystem::exists(unPackageVersionFile))
        Util::writeNumberFile(unPackageVersionFile, 0);
    if (auto version = Util::readNumberFile(unPackageVersionFile)) versionLocal = *version;
    Util::Log(QOR_Language::getValue(107476));
    auto packageText = engine::Application::builtInText("version");
    if (!packageText) {
        engine::Log::error("安装包内部版本文件加载失败2");
    } else {
        std::string_view line = Util::firstLine(*packageText);
        auto version = Util::resourceVersion(line);
        auto packVersion = Util::packageVersion(line);
        if (version && packVersion) {
            inlayResourceVersion = *version;
            Util::inlayResourceVersion = *version;
            GameConfigParams::setParam("packversion", *packVersion);
            engine::Log::info("内部资源版本:" + std::to_string(*version));
        }
    }
    if (inlayResourceVersion < 0 || versionLocal < 0) {
        engine::Log::error("未加载到包内资源版本或本地资源版本");
        stopWithReconnectBox();
        return;
    }
    // Even with unpacking switched off the list is loaded, because analyzeData fills the inlay
    // dictionary from it. Otherwise equal versions mean already unpacked: 120 stored and 120 in
    // the package goes straight on, 120 against 135 loads the list.
    if (Util::isIngoreZipResource) {
        engine::Log::warning("忽略包内资源，加载包内资源列表？");
    } else if (versionLocal >= inlayResourceVersion) {
        engine::Log::warning("本地资源版本比包内大，继续");
        saveVerionToFile(false);
        return;
    } else {
        engine::Log::warning("本地资源版本比包内小，加载包内资源列表");
    }
    // Reset here and in retryPackageList but not in loadPackageList, which the timed retry calls
    // as well; a reset there would let the retries go on without end.
    loadPackageListCount = 0;
    loadPackageList();
}

void UpdateResourceToSD::loadPackageList() {
    LoadManager::getInstance().LoadTxt(
        packageUpdateFile,
        LoadRequest::DownCompleteDelegate::bind(this, &UpdateResourceToSD::onPackageList), {},
        LoadRequest::ErrorDelegate::bind(this, &UpdateResourceToSD::onPackageListError), {}, 2,
        true);
}

void UpdateResourceToSD::onPackageListError(LoadRequest& request) {
    engine::Log::warning("包内文件列表加载失败:" + request.url());
    if (++loadPackageListCount < kPackageListAttempts) {
        invoke("loadPackageList", kRetrySeconds);
        return;
    }
    Util::showReconnectBox(QOR_Language::getValue(105024), QOR_Language::getValue(105011),
                           VoidCallback::bind(this, &UpdateResourceToSD::retryPackageList));
}

void UpdateResourceToSD::retryPackageList() {
    loadPackageListCount = 0;
    loadPackageList();
}

void UpdateResourceToSD::onPackageList(LoadRequest& request, const std::any&) {
    std::string text = borrowedText(request);
    // Nothing but line breaks means no entries. The chain goes on with false, so the unpacked
    // version stays as it was and the next start tries again.
    if (text.find_first_not_of("\r\n") == std::string::npos) {
        engine::Log::error("包内文件列表加载失败");
        saveVerionToFile(false);
        return;
    }
    analyzeData(text);
}

std::vector<UpdateResourceToSD::QueueItem> UpdateResourceToSD::packageListItems(
    std::string_view text, std::int64_t version) {
    std::vector<QueueItem> items;
    Util::forEachLine(text, [&](std::string_view line) {
        auto fields = Util::listFields(line);
        // A usable line has at least file, md5 and size. Entries with .mapData are left out
        // because BeginLoadFile fetches such a list together with its .map file.
        if (fields.size() < 3 || fields[0].find(".mapData") != std::string::npos) return;
        QueueItem item;
        std::string file = std::move(fields[0]);
        // The last question mark parts name from type: "ui/a.map?map" gives file "ui/a.map" and
        // type "map". The type has to be read before the resize cuts it off. A name that normalise
        // refuses drops the entry.
        auto mark = file.rfind('?');
        item.type = mark == std::string::npos ? "type" : file.substr(mark + 1);
        if (mark != std::string::npos) file.resize(mark);
        auto name = engine::PathValidator::normalise(file);
        if (!name) return;
        item.vo.file = std::move(*name);
        item.vo.md5 = std::move(fields[1]);
        item.vo.size = static_cast<std::int32_t>(Util::parseNumber(fields[2]).value_or(0));
        item.vo.version = version;
        items.push_back(std::move(item));
    });
    return items;
}

void UpdateResourceToSD::analyzeData(std::string_view text) {
    engine::Log::info("分析包内文件列表，准备解压到本地");
    bool copying = !Util::isIngoreZipResource;
    mapArr.clear();
    for (QueueItem& item : packageListItems(text, inlayResourceVersion)) {
        // Entered even when nothing will be copied, and before the item is moved into mapArr,
        // since the move leaves its strings unspecified.
        FileVersionManager::addFileToInlayDic(item.vo);
        if (!copying) continue;
        item.serverUrl = trimmed(UrlManager::GetInlayFilePath(item.vo.file));
        item.localUrl = trimmed(localRoot() + "/" + item.vo.file);
        Util::createDirectory(std::filesystem::path(item.localUrl).parent_path());
        mapArr.push_back(std::move(item));
    }
    fileLoadLength = static_cast<std::int32_t>(mapArr.size());
    currentLoadIndex = 0;
    // saveVerionToFile(false) does not touch version.bytes, so that step is called separately.
    // unPackageVersion.txt keeps its old number, as nothing was unpacked.
    if (!copying) {
        engine::Log::info("不解压包内文件");
        saveServerVerionToFile(true);
        saveVerionToFile(false);
        return;
    }
    engine::Log::info("开始解压文件到本地");
    startRoutine(BeginLoadFile());
}

// The loop holds references into mapArr across the waits, so the queue must not change until the
// routine ends. The index goes up before the fetch and counts failed files too, which lets the
// progress reach its end; one failure does not stop the rest.
engine::Routine UpdateResourceToSD::BeginLoadFile() {
    for (const QueueItem& item : mapArr) {
        ++currentLoadIndex;
        auto body = fetch(item.serverUrl);
        co_await arrivalOf(body);
        if (fetchFailed(*body)) {
            showCopyError(item.serverUrl);
        } else if (item.serverUrl.find(".map") == std::string::npos) {
            copyFile(item, *body);
        } else {
            // A .map file is a blob of joined files whose slice list lies beside it: "ui/a.map"
            // leads to "ui/a.mapData". The blob's request stays held through the second wait
            // because cutBlob needs both bodies at once.
            isLoadMaping = true;
            std::string listAddress = item.serverUrl;
            listAddress.replace(listAddress.find(".map"), 4, ".mapData");
            auto slices = fetch(listAddress);
            co_await arrivalOf(slices);
            // Without its slice list the blob cannot be cut: say so and go on with the rest.
            if (!slices->isDone() || slices->hasError()) {
                engine::Log::error("切片列表加载失败:" + listAddress);
                showCopyError(listAddress);
            } else {
                cutBlob(item, body->bytes(), slices->text());
            }
            isLoadMaping = false;
        }
        showCopyProgress(item);
    }
    saveVerionToFile(true);
}

void UpdateResourceToSD::copyFile(const QueueItem& item, const engine::WebRequest& fetched) {
    saveChecked(item.vo, fetched.bytes());
}

// Shared by plain copies, loader results and slices. The entry joins the local dictionary only
// after the check and the write have both succeeded, so a file that failed either is not added
// here.
void UpdateResourceToSD::saveChecked(const AutoUpdateVo& vo, engine::ByteView bytes) {
    if (!Util::matchesEntry(vo, bytes)) {
        engine::Log::error("拷贝文件校验失败:" + vo.file + " " + std::to_string(bytes.size()));
        return;
    }
    if (Util::saveFileToLocale(localRoot(), vo.file, bytes))
        FileVersionManager::addFileToLocalDic(vo);
}

// Gives the loader the whole queue at once, where BeginLoadFile waits for each file. The end is
// found by counting callbacks; an empty queue would bring none, so it finishes directly.
void UpdateResourceToSD::BeginLoadFileMultithreading() {
    auto& loader = LoadManager::getInstance();
    loader.MAX_LOAD_REQUEST = 2;
    if (mapArr.empty()) {
        saveVerionToFile(true);
        return;
    }
    for (const QueueItem& item : mapArr) {
        loader.LoadMpt(
            item.vo.file,
            LoadRequest::DownCompleteDelegate::bind(this, &UpdateResourceToSD::onLoadFinish), item,
            LoadRequest::ErrorDelegate::bind(this, &UpdateResourceToSD::onLoadError), {}, 2, false);
    }
}

void UpdateResourceToSD::onLoadFinish(LoadRequest& request, const std::any& customParam) {
    auto& loader = LoadManager::getInstance();
    auto result = loader.getResource(request, kOwner);
    ++currentLoadIndex;
    // The pointer form of any_cast gives null for another type instead of throwing. The entry is
    // already counted by then, so a missing item or result skips the save without holding up the
    // end.
    const auto* item = std::any_cast<QueueItem>(&customParam);
    if (item && result && result->byteArr) saveChecked(item->vo, *result->byteArr);
    if (result) loader.returnResource(result, kOwner);
    const int percent = std::min(100, static_cast<int>(std::ceil(barValue * 100)));
    setProgress("（" + std::to_string(percent) + QOR_Language::getValue(105025), percent);
    barValue = fileLoadLength > 0 ? static_cast<float>(currentLoadIndex) / fileLoadLength : 1.0f;
    checkLoadFinish();
}

void UpdateResourceToSD::onLoadError(LoadRequest& request) {
    engine::Log::error("拷贝文件加载失败:" + request.url());
    // Counted like a success: with 5 entries, 4 loaded and 1 failed make 5 and end the step.
    ++currentLoadIndex;
    checkLoadFinish();
}

void UpdateResourceToSD::checkLoadFinish() {
    if (currentLoadIndex >= static_cast<std::int32_t>(mapArr.size())) saveVerionToFile(true);
}

void UpdateResourceToSD::cutBlob(const QueueItem& item, const engine::Bytes& blob,
                                 std::string_view sliceList) {
    Util::forEachLine(sliceList, [&](std::string_view line) {
        auto fields = Util::listFields(line);
        if (fields.size() < 5) return;
        AutoUpdateVo vo;
        vo.file = trimmed(fields[0]);
        vo.md5 = fields[1];
        vo.size = static_cast<std::int32_t>(Util::parseNumber(fields[2]).value_or(0));
        auto begin = Util::parseNumber(fields[3]);
        auto size = Util::parseNumber(fields[4]);
        // A slice must lie inside the blob: padding it out would write a damaged file.
        const auto blobSize = static_cast<std::int64_t>(blob.size());
        // Comparing by subtraction avoids a sum that could overflow, and testing begin against the
        // blob first keeps the difference from going negative. In a blob of 1000 bytes, begin 900
        // with size 100 passes and size 101 is refused; begin 1000 allows only an empty slice.
        if (!begin || !size || *begin < 0 || *size < 0 || *begin > blobSize ||
            *size > blobSize - *begin) {
            engine::Log::error("切片超出范围:" + item.vo.file + " " + std::string(line));
            return;
        }
        vo.beginPos = static_cast<std::int32_t>(*begin);
        vo.byteSize = static_cast<std::int32_t>(*size);
        engine::ByteView slice(blob.data() + *begin, static_cast<std::size_t>(*size));
        saveChecked(vo, slice);
    });
}

void UpdateResourceToSD::showCopyProgress(const QueueItem& item) {
    if (auto* label = currentLoadingLabel.get())
        label->setText(QOR_Language::getValue(105027) + item.serverUrl);
    barValue = fileLoadLength > 0 ? static_cast<float>(currentLoadIndex) / fileLoadLength : 1.0f;
    if (auto* bar = progressBar.get()) bar->setFillAmount(barValue);
    // Rounded up for the text, while the bar keeps the exact fraction: 7 of 8 files is 0.875 and
    // shows as 88. An empty queue counts as full, which avoids dividing by zero.
    int percent = std::min(100, static_cast<int>(std::ceil(barValue * 100)));
    setProgress("（" + std::to_string(percent) + QOR_Language::getValue(105025), percent);
}

void UpdateResourceToSD::showCopyError(const std::string& address) {
    if (auto* label = proLabel.get())
        label->setText(QOR_Language::getValue(105028) + address + "[-]");
}

// Common end of this step. With false it records nothing and only hands over; with true it first
// notes the package's version as unpacked, so that a later start with the same package skips the
// copying.
void UpdateResourceToSD::saveVerionToFile(bool save) {
    LoadManager::getInstance().MAX_LOAD_REQUEST = 2;
    if (save) {
        saveServerVerionToFile(!mapArr.empty());
        if (engine::FileSystem::exists(unPackageVersionFile)) {
            Util::writeNumberFile(unPackageVersionFile, inlayResourceVersion);
            Util::saveAllFilesToLocale();
            setProgress(QOR_Language::getValue(105026), 100);
        }
    }
    invoke("gotoUpdateApk", kHandOverDelay);
}

void UpdateResourceToSD::saveServerVerionToFile(bool permitted) {
    if (!permitted) return;
    // A local version is not lowered by an older package: with 140 local and 135 packaged, 140
    // stays. With 0 local, 135 is written; with 120 local, 135 is written only when the package's
    // files are being ignored.
    bool baseline =
        Util::localBeginVersion == 0 ||
        (Util::localBeginVersion < Util::inlayResourceVersion && Util::isIngoreZipResource);
    if (!baseline) return;
    // Only a written baseline counts: the resource update reads it from the file.
    if (!Util::writeNumberFile(localRoot() + "/version.bytes", inlayResourceVersion)) return;
    GameConfigParams::setParam("resversion", std::to_string(inlayResourceVersion));
}

void UpdateResourceToSD::gotoUpdateApk() {
    if (auto* next = getComponent<UpdateApk>()) next->ResourceVersionCompare();
}
