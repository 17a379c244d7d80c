/*
 * Brings the local resources up to the server's version and then leads on to login. Start only
 * prepares; ResourceVersionCompare chooses between loading the local list and updating. An update
 * turns a downloaded list or the resume file into a queue, which BeginLoadFile works through one
 * entry at a time, called again after each saved or given-up file. The pending map, the resume
 * file and the local file list move together, so an interrupted run can go on. Both roads end by
 * setting readyEntermain, which Update picks up to run enterMain.
 */
#include "resources/AutoUpdate.h"

#include <random>
#include <unordered_set>
#include <utility>

#include "core/OutLog.h"
#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/LanUtil.h"
#include "data/MyUISettings.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/codec/Md5.h"
#include "engine/codec/Strings.h"
#include "engine/codec/Zlib.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/PathValidator.h"
#include "engine/time/WallClock.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/LoadResource.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/QOR_HttpHelper2.h"
#include "resources/QOR_UpdateResourceBackground.h"
#include "resources/UpdateResourceToSD.h"
#include "resources/UrlManager.h"
#include "sdk/SDKInterface.h"
#include "ui/LoadingScreen.h"
#include "ui/TipDialog.h"

namespace {

using Util = QOR_AutoUpdateUtil;
using Background = QOR_UpdateResourceBackground;

const engine::ComponentRegistration<AutoUpdate> registration(engine::ComponentModule::MainGame,
                                                             "AutoUpdate");

// Makes the form kept in the resume file: "a\b.txt" with a trailing carriage return becomes
// "a/b.txt". Without line breaks inside, one entry stays one line there.
std::string normalisedLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '\r' || c == '\n') continue;
        out.push_back(c == '\\' ? '/' : c);
    }
    return out;
}

// Copies each line, so the result does not depend on the lifetime of the text.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    Util::forEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string ticks() {
    return std::to_string(engine::WallClock::localNow().ticks());
}

// With "res" as the folder name, "x/res/y" becomes "x/res_All/y".
std::string allFolder(std::string address) {
    engine::Strings::replaceAll(address, UrlManager::FIX_RESOURCE(),
                                UrlManager::FIX_RESOURCE() + "_All");
    return address;
}

void setProgress(const std::string& text, int value) {
    if (auto* screen = LoadingScreen::getInstance()) screen->setPrgress(text, value);
}

// The constant false lets a caller log and refuse a line in one return statement.
bool skippedLine(std::string_view why, std::string_view line) {
    engine::Log::error(std::string(why) + std::string(line));
    return false;
}

// One server-list line made into a queue entry; false for a line that names nothing to fetch.
bool readListLine(const std::vector<std::string>& fields, std::string_view line,
                  std::int64_t version, AutoUpdateVo& vo) {
    // The fields are name, md5 and size, in that order; further ones are ignored.
    if (fields.size() < 3) return skippedLine("文件列表行格式错误:", line);
    // An entry with a blank md5 or size is passed over without a log line, as is a size of 0
    // below.
    if (fields[2].empty() || fields[1].empty()) return false;
    auto size = Util::parseNumber(fields[2]);
    // The size is stored in 32 bits, so 2147483648 is refused here instead of wrapping to a
    // negative number.
    if (!size || *size < 0 || *size > INT32_MAX) return skippedLine("文件大小错误:", line);
    if (*size == 0) return false;
    // The server and local addresses are trimmed, so the name is as well: "a.txt " is "a.txt".
    auto name = engine::PathValidator::normalise(engine::Strings::trim(fields[0]));
    if (!name) return skippedLine("文件名被拒绝:", line);
    vo.file = std::move(*name);
    vo.md5 = fields[1];
    vo.size = static_cast<std::int32_t>(*size);
    vo.version = version;
    return true;
}

// The local list has the first word: a file listed there with another md5 is fetched again, even
// if the package or the background packs have it. Those two are asked only about files the local
// list does not know.
bool alreadyHere(const AutoUpdateVo& vo) {
    const auto& local = FileVersionManager::allFilesDic;
    if (auto it = local.find(vo.file); it != local.end()) return it->second.md5 == vo.md5;
    if (FileVersionManager::isExistFileInInlay(vo)) return true;
    // The background packs fetch it later.
    return FileVersionManager::modelUpdateDic.contains(vo.file);
}

}  // namespace

// Filters the list down to the files that need fetching and builds items and lines in step, so
// that the same index in both means the same file. It changes no member; analyzeData takes over
// the result.
AutoUpdate::ListComparison AutoUpdate::compareList(const std::vector<std::string>& lines,
                                                   std::int64_t version) {
    ListComparison out;
    std::unordered_set<std::string> queued;
    const std::string& root = UrlManager::ResourcesRootPath();
    for (const std::string& raw : lines) {
        if (raw.empty()) continue;
        auto fields = Util::listFields(raw);
        if (fields.size() == 1) {
            auto number = Util::parseNumber(fields[0]);
            // A lone number is the list's version, and a later one replaces an earlier one. A lone
            // field that is no number, or is beyond 32 bits, falls through and is logged as a
            // malformed line.
            if (number && *number >= INT32_MIN && *number <= INT32_MAX) {
                out.listVersion = *number;
                continue;
            }
        }
        std::string line = normalisedLine(raw);
        if (line.empty()) continue;
        AutoUpdateVo vo;
        if (!readListLine(fields, line, version, vo) || alreadyHere(vo)) continue;
        QueueItem item;
        item.serverUrl = std::string(engine::Strings::trim(UrlManager::GetServerFilePath(vo.file)));
        // The pending map is keyed by the server address: a second naming of it is malformed.
        if (!queued.insert(item.serverUrl).second) {
            // The first naming stays. A second item would count its size twice and have no pending
            // entry of its own.
            skippedLine("文件列表重复文件:", line);
            continue;
        }
        out.totalFileSize += vo.size;
        item.localUrl = std::string(engine::Strings::trim(root + vo.file));
        // The entry is moved away last, after its name and size have been read for the addresses
        // and the total.
        item.vo = std::move(vo);
        out.items.push_back(std::move(item));
        out.lines.push_back(std::move(line));
    }
    return out;
}

// Version 12 with 3 of 40 files started gives the head "12_3_40". On resuming, beginUpdate reads
// just the 12; what is left to do comes from the lines below the head.
std::string AutoUpdate::resumeText(std::int64_t version, std::int32_t index, std::int32_t length,
                                   const std::map<std::string, std::string>& pending) {
    std::string text =
        std::to_string(version) + "_" + std::to_string(index) + "_" + std::to_string(length) + "\n";
    for (const auto& [address, line] : pending) text.append(line).append(1, '\n');
    return text;
}

std::string AutoUpdate::localRoot() const {
    return UrlManager::ResourcesRootPath();
}

void AutoUpdate::Start() {
    engine::Application::setTargetFrameRate(30);
    engine::Application::setSleepTimeout(engine::Application::kNeverSleep);
    Util::isIgnoreUpdateBgResource = SDKInterface::IsPackageAll();
    std::string flag = Util::isIgnoreUpdateBgResource ? "True" : "False";
    engine::Log::info("IgnoreUpdateBgResource:" + flag + " PackageAll" + flag);
    Util::isUpdating = true;
    if (auto* screen = LoadingScreen::getInstance()) {
        if (screen->isShow()) {
            screen->changeScene(2, 0);
        } else {
            screen->show(0, 100, 0);
        }
    }
    // The folder must exist before the version file can be created in it further down.
    Util::createDirectory(localRoot());
    mapArr.clear();
    tempUpdateArr.clear();
    localeVersionFile = localRoot() + "version.bytes";
    localeTempUpdateFile = localRoot() + kTempFile;
    localeAllPath = UrlManager::GetPath(Util::localeAllFile());
    // The mobile data dialog's confirm action finds the component through this reference.
    Util::autoUpdate = this;
    // The names are what invoke and invokeRepeating look up, so the strings here and there must
    // stay equal.
    registerOperation("ResourceVersionCompare", [this] { ResourceVersionCompare(); });
    registerOperation("continueLoadServerFile", [this] { continueLoadServerFile(); });
    registerOperation("analyzeDataNow", [this] { analyzeDataNow(); });
    registerOperation("refresh", [this] { refresh(); });
    registerOperation("checkPreloadRes", [this] { checkPreloadRes(); });
    registerOperation("loadLocalListOnly", [this] { loadLocalListOnly(); });
    // A hook, through which the other updater can start the background packs without calling this
    // class.
    UpdateResourceToSD::beginBackgroundPacks = [](UpdateResourceToSD&) { Background::init(); };
    if (!UrlManager::serverRes && !engine::FileSystem::exists(localeVersionFile)) {
        engine::Log::info("创建本地版本文件:" + localeVersionFile);
        engine::FileSystem::writeAllText(localeVersionFile, "0.0.0.0");
    }
    invokeRepeating("refresh", 1, 1);
    gameObject()->addComponent<OutLog>();
}

// A downloaded server list is handed on by a frame timer, so the update goes on past the list only
// while this runs.
void AutoUpdate::FixedUpdate() {
    QOR_FrameTimerManager::frameHandle();
    LoadManager::getInstance().OnFrame();
}

// The flag is set inside loader and download callbacks; acting on it here lets those return before
// enterMain changes the scene. enterMain clears it, so one setting leads to one entry.
void AutoUpdate::Update() {
    if (readyEntermain) enterMain();
}

// Pauses the background packs for the time of the comparison and update; enterMain lets them go
// on.
void AutoUpdate::ResourceVersionCompare() {
    Background::pauseToUpdate();
    if (!engine::FileSystem::exists(localeVersionFile)) {
        engine::Log::info("创建本地版本文件:" + localeVersionFile);
        engine::FileSystem::writeAllText(localeVersionFile, "0.0.0.0");
    }
    // If the file gives no number, versionLocal keeps the value it had.
    if (auto version = Util::readNumberFile(localeVersionFile)) {
        Util::versionLocal = *version;
        engine::Log::info("本地资源版本:" + std::to_string(*version));
    }
    Util::Log(QOR_Language::getValue(107469));
    const std::int64_t server = Util::versionResourceServer;
    const std::int64_t local = Util::versionLocal;
    // A negative number means a version is not known. Nothing is started then and readyEntermain
    // stays unset, so the scene waits for another call.
    if (server < 0 || local < 0) {
        engine::Log::error("未加载到服务端资源版本");
        return;
    }
    // With package version 3 and server version 8, a local 5 is updated, while a local 2 or 8 just
    // loads the local list.
    if (local < server && local >= Util::inlayResourceVersion) {
        // Must be set before beginUpdate: the server list's file name is built from it, and
        // analyzeData measures the list's own version against it.
        GameConfigParams::setParam("resversion", std::to_string(server));
        engine::Log::info("开始更新资源");
        beginUpdate();
        return;
    }
    GameConfigParams::setParam("resversion", std::to_string(local));
    engine::Log::info("不需要更新,加载" + localeAllPath);
    loadLocalListOnly();
}

void AutoUpdate::loadLocalListOnly() {
    LoadManager::getInstance().LoadTxt(
        localeAllPath, LoadRequest::DownCompleteDelegate::bind(this, &AutoUpdate::onLocalListOnly),
        std::string("notUpdate"),
        LoadRequest::ErrorDelegate::bind(this, &AutoUpdate::onLocalListOnlyError), {}, 2, true);
}

// An empty or absent text still counts as loaded: the local list is left alone and the game goes
// on.
void AutoUpdate::onLocalListOnly(LoadRequest& request, const std::any&) {
    auto& loader = LoadManager::getInstance();
    auto result = loader.getResource(request, kOwner);
    if (result && result->text && !result->text->empty()) Util::getAllLocaleFiles(*result->text);
    // Given back under the owner name it was taken with, after the text has been read.
    loader.returnResource(result, kOwner);
    engine::Log::info("不更新资源");
    readyEntermain = true;
}

// Tries again without a limit; until a load succeeds, readyEntermain stays false.
void AutoUpdate::onLocalListOnlyError(LoadRequest& request) {
    engine::Log::warning("update.txt加载失败:" + request.url());
    // The loader remembers the failure for this frame; the next attempt waits a step.
    invoke("loadLocalListOnly", 0);
}

void AutoUpdate::readLocalList() {
    if (auto text = Util::readListFile(Util::localeAllFile()); text && !text->empty())
        Util::getAllLocaleFiles(*text);
}

// Resumes only if the resume file was written for the server's present version; otherwise its
// lines describe an outdated set and the full list is downloaded.
void AutoUpdate::beginUpdate() {
    auto resume = Util::readListFile(localeTempUpdateFile);
    if (!resume) {
        downloadServerList();
        return;
    }
    // The comparison in analyzeData needs the local list, and this road does not pass through
    // loadLocal, which reads it otherwise.
    readLocalList();
    auto lines = linesOf(*resume);
    std::int64_t version = 0;
    if (!lines.empty()) {
        std::string_view head = lines.front();
        // "12_3_40" gives 12. The placeholder "0" has no underscore and is read whole, so it does
        // not match a server version above 0 and leads to a full download.
        version = Util::parseNumber(head.substr(0, head.find('_'))).value_or(0);
        // The head is no file entry, and a plain "0" would be taken for a version line by
        // compareList.
        lines.erase(lines.begin());
    }
    if (version != Util::versionResourceServer) {
        downloadServerList();
        return;
    }
    engine::Log::info("从临时文件继续更新:" + std::to_string(lines.size()));
    analyzeData(lines);
}

void AutoUpdate::downloadServerList() {
    updatePath = allFolder(UrlManager::GetServerFilePath(
        "update_config_" + GameConfigParams::getParam("resversion") + ".bytes"));
    engine::Log::info("从服务端加载更新文件列表:" + updatePath);
    // One helper with its two actions serves the first try and the retries, since fetchServerList
    // does not replace it.
    httpHelper = QOR_HttpHelper2::create();
    httpHelper->onComplete = [this](const engine::Bytes& bytes) { allConfigComplete(bytes); };
    httpHelper->onError = VoidCallback::bind(this, &AutoUpdate::allConfigError);
    fetchServerList();
}

void AutoUpdate::fetchServerList() {
    GetHttpFile(updatePath + UrlManager::getNewTime(), SERVER_FILE_TIMEOUT);
}

// Starts the request under the present httpHelper. Whoever calls this sets the helper's actions
// first, because the outcome goes to them.
void AutoUpdate::GetHttpFile(const std::string& url, double timeoutSeconds) {
    webRequest = engine::WebRequest::get(url);
    if (timeoutSeconds > 0) webRequest->setTimeout(timeoutSeconds);
    engine::Ref<AutoUpdate> self(this);
    auto helper = httpHelper;
    webRequest->onCompleted([self, helper](engine::WebRequest& request) {
        auto* owner = self.get();
        // A new helper is made for each file, so a late answer to an earlier request is recognised
        // by its old helper and dropped. The captured copy also keeps the helper alive if its own
        // action replaces httpHelper.
        if (!owner || owner->httpHelper != helper) return;
        // An answer with an error status is still an answer: its code decides what follows.
        if (request.hasError() && request.errorKind() != engine::WebError::HttpStatus) {
            engine::Log::error("webrequesterror:" + request.error());
            // Cleared before the action runs, because the action may start a retry that fills
            // webRequest again; clearing it afterwards would drop the new request.
            owner->webRequest = nullptr;
            helper->error();
            return;
        }
        // Body and status are taken out before the owner lets go of the request.
        engine::Bytes body = request.bytes();
        owner->responseCode = request.responseCode();
        owner->webRequest = nullptr;
        if (helper->onComplete) helper->onComplete(body);
    });
    webRequest->send();
}

// A body that does not inflate, or inflates to blank text, counts as one failed try, the same as a
// transport error.
void AutoUpdate::allConfigComplete(const engine::Bytes& compressed) {
    auto inflated = engine::Zlib::inflate(compressed);
    std::string text = inflated ? std::string(inflated->begin(), inflated->end()) : std::string();
    if (engine::Strings::trim(text).empty()) {
        // An error page or a damaged file: the list failure path decides on a retry.
        engine::Log::error("服务端文件列表无法解压:" + updatePath);
        allConfigError();
        return;
    }
    engine::Log::info("服务端文件列表加载成功");
    // Answers of the range client may arrive off the main thread: the text reaches the shared
    // state only through the posted entry, on the main thread.
    engine::Ref<AutoUpdate> self(this);
    // The text travels inside the callback by value, and the component is checked again when the
    // timer fires, as it may be gone by then.
    auto post = QOR_FrameTimer::OnTick0::withKey(engine::DelegateKey::named(this, "onBackDown"),
                                                 [self, text = std::move(text)] {
                                                     if (!self.get()) return;
                                                     Util::updateConfig = text;
                                                     self.get()->loadLocal();
                                                 });
    QOR_FrameTimerManager::getInstance("default")->add("onBackDown", 1, 1, post, {}, -1);
}

void AutoUpdate::allConfigError() {
    // Starting from 30, the first 29 failures retry at once and the 30th shows the reconnect box.
    if (--loadServerAllFileCount <= 0) {
        engine::Log::info("从服务端加载更新文件列表失败");
        showError();
        return;
    }
    engine::Log::info("从服务端加载更新文件列表重试");
    fetchServerList();
}

void AutoUpdate::showError() {
    Util::showReconnectBox(QOR_Language::getValue(105010), QOR_Language::getValue(105011),
                           VoidCallback::bind(this, &AutoUpdate::confirmReload));
}

// Leaves the count as it is: after it has run out, a further failed try brings the box back
// straight away.
void AutoUpdate::confirmReload() {
    fetchServerList();
}

// Refills the count to 40. This first try runs through the helper's own download; if it fails,
// allConfigError retries through fetchServerList.
void AutoUpdate::continueLoadServerFile() {
    loadServerAllFileCount = kReconnectListAttempts;
    if (!httpHelper) httpHelper = QOR_HttpHelper2::create();
    httpHelper->AsyDownLoad(
        updatePath + UrlManager::getNewTime(),
        [this](const engine::Bytes& bytes) { allConfigComplete(bytes); },
        VoidCallback::bind(this, &AutoUpdate::allConfigError));
}

// The local list is read first, since the comparison decides by its md5 values what to queue.
void AutoUpdate::loadLocal() {
    readLocalList();
    engine::Log::info("解析文件更新列表");
    analyzeData(linesOf(Util::updateConfig));
}

void AutoUpdate::analyzeDataNow() {
    if (configArr.empty()) return;
    // The parked lines are taken out before the call: analyzeData may park them again, and lines
    // left behind would restart the queue on a second call.
    analyzeData(std::exchange(configArr, {}));
}

// Turns list lines into the download queue. While the background packs' list is not loaded, the
// lines are parked in configArr for analyzeDataNow, unless the whole package is to be handled
// here.
void AutoUpdate::analyzeData(const std::vector<std::string>& lines) {
    if (!Util::isInitModelLoad && !Util::isIgnoreUpdateBgResource) {
        engine::Log::info("如果是非完整包且还没下载完");
        configArr = lines;
        return;
    }
    // With the background list emptied, alreadyHere no longer leaves files to the packs, so they
    // are queued in this update.
    if (Util::isIgnoreUpdateBgResource) FileVersionManager::modelUpdateDic.clear();
    auto comparison = compareList(lines, Util::versionResourceServer);
    // Only the list's last version line counts, and only this list.
    resVersionOk = false;
    if (comparison.listVersion) {
        engine::Log::info("updata_config版本:" + std::to_string(*comparison.listVersion));
        auto wanted = Util::parseNumber(GameConfigParams::getParam("resversion")).value_or(0);
        // A list of version 7 when 9 is wanted is logged and leaves resVersionOk false, but its
        // files are still queued.
        if (*comparison.listVersion < wanted) {
            engine::Log::error("updata_config版本不匹配:" +
                               std::to_string(*comparison.listVersion));
        } else {
            resVersionOk = true;
        }
    }
    mapArr = std::move(comparison.items);
    tempUpdateArr.clear();
    for (std::size_t i = 0; i < mapArr.size(); ++i) {
        Util::createDirectory(std::filesystem::path(mapArr[i].localUrl).parent_path());
        // Keyed by address, so recordSaved can strike a file off whatever its place in the queue.
        tempUpdateArr[mapArr[i].serverUrl] = std::move(comparison.lines[i]);
    }
    totalFileSize = comparison.totalFileSize;
    currentFileSize = 0;
    currentLoadIndex = 0;
    fileLoadLength = static_cast<std::int32_t>(mapArr.size());
    mobileDataPrompt();
}

void AutoUpdate::mobileDataPrompt() {
    engine::Log::info("创建本地临时文件列表:" + localeTempUpdateFile);
    // updateTempFile writes only to a file that exists, so one is made here; an older one keeps
    // its content until the first save.
    if (!engine::FileSystem::exists(localeTempUpdateFile))
        engine::FileSystem::writeAllText(localeTempUpdateFile, "0");
    if (!mapArr.empty()) {
        if (TipDialog::IsOpen() && TipDialog::type == TipDialog::WIN_UPDATE_RESOURCE_BG)
            TipDialog::destory();
        if (!SDKInterface::IsWifi()) {
            std::string text =
                TextMgr::getUITranslation("需要下载<color=#00FF00>{1}K</color>资源，是否继续？");
            // Whole kilobytes of 1024 bytes: a total of 2560000 is shown as 2500.
            text = LanUtil::formateStr(
                text, LanUtil::StringTable{{"1", std::to_string(totalFileSize / 1024)}});
            TipDialog::Show(text, VoidCallback::bind(this, &AutoUpdate::onConfirmContinue),
                            VoidCallback::bind(this, &AutoUpdate::onCancelContinue),
                            QOR_Language::getValue(10005), QOR_Language::getValue(10006), 2,
                            TipDialog::WIN_UPDATE_RESOURCE, 1, 420, 250);
            // The download now waits for the dialog; going on here would start it before the
            // player has agreed.
            return;
        }
    }
    // An empty queue comes here too: index 0 is not below length 0, so the update is finished at
    // once.
    BeginLoadFile();
}

void AutoUpdate::onConfirmContinue() {
    // Does nothing if the referenced component is gone or of another type.
    if (auto* update = dynamic_cast<AutoUpdate*>(Util::autoUpdate.get())) update->BeginLoadFile();
}

void AutoUpdate::onCancelContinue() {
    engine::Application::quit();
}

// Puts the md5 into the file name or into the query, as the md5fn parameter says. The time value
// makes repeated requests for a md5-named file differ.
std::string AutoUpdate::fileAddress(const QueueItem& item) const {
    if (GameConfigParams::getParam("md5fn") == "1")
        return UrlManager::md5NamedUrl(item.serverUrl, item.vo.md5) + "?t=" + ticks();
    return UrlManager::md5QueryUrl(item.serverUrl, item.vo.md5);
}

// Takes the next queue entry, or finishes when there is none. Because the index moves on before
// the transfer, it counts files started, given-up ones included, and is 1 while the first is under
// way.
void AutoUpdate::BeginLoadFile() {
    if (currentLoadIndex >= fileLoadLength) {
        finishUpdate();
        return;
    }
    current = mapArr[currentLoadIndex++];
    std::string address = fileAddress(current);
    engine::Log::info("下载:" + address);
    reloadCheck = false;
    reloadCount = 0;
    httpHelper = QOR_HttpHelper2::create();
    httpHelper->onComplete = [this](const engine::Bytes& body) { onLoadComplete(body); };
    httpHelper->onError = VoidCallback::bind(this, &AutoUpdate::onLoadError);
    // Kept so that onLoadError can build its retry from the file's first address.
    httpHelper->url = address;
    GetHttpFile(address);
}

void AutoUpdate::onLoadComplete(const engine::Bytes& body) {
    const auto received = static_cast<std::int64_t>(body.size());
    if (Util::matchesEntry(current.vo, body)) {
        if (reloadCheck) engine::Log::error("重试加载成功:" + current.vo.file);
        // A failed write leaves the file unrecorded and uses up one attempt like a bad download.
        if (!save(body)) onLoadError();
        return;
    }
    // Wrong bytes are never saved, a short body neither: the attempt failed, and it counts
    // like any other. The log line says what was wrong.
    const bool sizeOk = received == current.vo.size;
    const std::string wrong = sizeOk ? "下载资源md5不匹配" : "下载资源大小不匹配";
    const std::string detail =
        current.vo.file + (sizeOk ? engine::Md5::hex(body) : std::to_string(received));
    constexpr int kMd5RetriesBeforeLongBody = 5;
    constexpr std::int64_t kLongestShortBody = 499;
    // Until 5 attempts are used up, any wrong body may take the md5-named road. After that a body
    // of 500 bytes or more takes the plain retry, while one of 499 still goes on by md5.
    const bool retryBySize =
        resVersionOk && !(reloadCount >= kMd5RetriesBeforeLongBody && received > kLongestShortBody);
    if (!retryBySize) {
        // With an error status the body is likely not the file at all, so the status is logged in
        // place of its size or md5.
        if (responseCode != 200 && responseCode != 0) {
            engine::Log::error("加载错误重试:" + current.vo.file + std::to_string(responseCode));
        } else {
            engine::Log::error(wrong + ":" + detail);
        }
        onLoadError();
        return;
    }
    reloadCheck = true;
    // The first mismatch gets a plain retry, which raises the count to 1; the next one is asked
    // for by md5 name.
    if (reloadCount == 0) {
        engine::Log::error(wrong + "重试:" + detail);
        onLoadError();
        return;
    }
    // The md5-named retries share the file's budget: a copy that never comes right is given up.
    if (reloadCount + 1 >= kFileAttempts) {
        onLoadError();
        return;
    }
    ++reloadCount;
    std::string address = UrlManager::md5NamedUrl(current.serverUrl, current.vo.md5);
    engine::Log::error("使用md5重试:" + address);
    // The helper's url is left alone, so if this transfer fails, onLoadError goes back to the
    // first address.
    GetHttpFile(address + "?t=" + ticks());
}

// False means the write failed and nothing was recorded. Recording comes before BeginLoadFile,
// because recordSaved reads the index that BeginLoadFile moves on.
bool AutoUpdate::save(const engine::Bytes& body) {
    if (!Util::saveFileToLocale(localRoot(), current.vo.file, body)) return false;
    recordSaved(current.vo, current.serverUrl);
    currentFileSize += current.vo.size;
    BeginLoadFile();
    return true;
}

void AutoUpdate::recordSaved(const AutoUpdateVo& vo, const std::string& serverUrl) {
    // Entered before any resume write below, since updateTempFile also saves the local list and
    // this file should be in it.
    FileVersionManager::addFileToLocalDic(vo);
    ++currentTempUpdateIndex;
    tempUpdateArr.erase(serverUrl);
    // Replaces the placeholder "0" early, so even a run stopped after one file can be resumed.
    if (currentLoadIndex == 1) {
        engine::Log::info("加载第一个文件");
        updateTempFile();
    }
    if (tempUpdateArr.empty()) {
        currentTempUpdateIndex = 0;
        engine::FileSystem::remove(localeTempUpdateFile);
        engine::Log::info("加载完，删除临时文件");
    } else if (currentTempUpdateIndex >= kResumeStep) {
        currentTempUpdateIndex = 0;
        updateTempFile();
        engine::Log::info("加载了20文件");
    }
}

engine::Routine AutoUpdate::SaveServerFilesToLocale(std::string serverUrl, std::string localUrl,
                                                    bool isCover, AutoUpdateVo vo) {
    if (!isCover && engine::FileSystem::exists(localUrl)) co_return;
    auto request = engine::WebRequest::get(serverUrl);
    request->setPriority(engine::WebRequest::Priority::High);
    request->send();
    // The raw pointer stays good during the wait, because request lives in the coroutine's frame.
    co_await engine::waitUntil([pending = request.get()] { return pending->isDone(); });
    // The name comes from a list: it is saved under the local root through the validator.
    if (request->hasError() || request->bytes().empty() ||
        !Util::saveFileToLocale(localRoot(), vo.file, request->bytes())) {
        if (auto* label = proLabel.get())
            label->setText(QOR_Language::getValue(105009) + serverUrl + "[-]");
        co_return;
    }
    // Reached after a successful save, so a failed file keeps its place in the pending map.
    recordSaved(vo, serverUrl);
}

// Counts one failed attempt for the current file, then either asks again under a changed address
// or goes on to the next file.
void AutoUpdate::onLoadError() {
    if (++reloadCount >= kFileAttempts) {
        // Given up for this run: it stays pending, so the resume file keeps it.
        engine::Log::error("文件下载失败，放弃:" + current.vo.file);
        BeginLoadFile();
        return;
    }
    std::string address = httpHelper->url;
    if (address.find('?', 1) != std::string::npos) {
        static std::minstd_rand digits(std::random_device{}());
        // "x?t=5" becomes, say, "x?t=5_3", with a digit from 0 to 8. The helper's url is not
        // changed, so suffixes do not pile up over the retries.
        address += "_" + std::to_string(digits() % 9);
    } else {
        address += UrlManager::getNewTime();
    }
    GetHttpFile(address);
}

// Writes the pending lines and the local list together: a file struck off the first must be found
// in the second, or the next start would not know it is here. Does nothing once the resume file is
// removed.
void AutoUpdate::updateTempFile() {
    if (!engine::FileSystem::exists(localeTempUpdateFile)) return;
    std::string failure;
    auto text =
        resumeText(Util::versionResourceServer, currentLoadIndex, fileLoadLength, tempUpdateArr);
    if (!engine::AtomicFile::replace(localeTempUpdateFile, engine::asBytes(text), failure))
        engine::Log::error("temp.bytes写入失败:" + failure);
    Util::saveAllFilesToLocale();
}

void AutoUpdate::finishUpdate() {
    if (!tempUpdateArr.empty()) {
        // The new version is not here yet: the version stays and the resume file keeps the
        // given-up files, so the next start fetches them; the game goes on with what is here.
        engine::Log::error("更新未完成，剩余文件:" + std::to_string(tempUpdateArr.size()));
        // Made again if it is gone, as updateTempFile would otherwise write nothing.
        if (!engine::FileSystem::exists(localeTempUpdateFile))
            engine::FileSystem::writeAllText(localeTempUpdateFile, "0");
        updateTempFile();
    } else if (engine::FileSystem::exists(localeVersionFile)) {
        engine::Log::info("更新资源完成，最新版本号:" +
                          std::to_string(Util::versionResourceServer));
        // Reached with no file pending, so the new number is not written over a partial set of
        // resources.
        Util::writeNumberFile(localeVersionFile, Util::versionResourceServer);
        engine::FileSystem::remove(localeTempUpdateFile);
        Util::saveAllFilesToLocale();
    }
    // Set on both outcomes; given-up files do not keep the player from going on.
    readyEntermain = true;
}

// Ends the update phase: restarts the background packs, loads the manifest anew and goes to login,
// at once if the interface resources are ready, else after checkPreloadRes has seen them.
void AutoUpdate::enterMain() {
    engine::Log::info("enterMainScene");
    // Cleared first, or the next Update would enter again.
    readyEntermain = false;
    FileVersionManager::modelUpdateDic.clear();
    Background::refreshResourceInBg();
    Background::continueToUpdate(false);
    auto& loader = LoadManager::getInstance();
    if (LoadManager::m_AssetBundleManifest) {
        engine::Log::info("卸载了重新加载manifest");
        // The old manifest is let go before loadManifest fetches the one that belongs to the
        // updated files.
        LoadManager::m_AssetBundleManifest = nullptr;
    }
    startRoutine(loader.loadManifest());
    if (MyUISettings::resReady()) {
        // Stops the progress refresh started in Start, which has nothing left to show.
        cancelInvoke();
        Util::gotoLogin();
        return;
    }
    gameObject()->addComponent<LoadResource>();
    invokeRepeating("checkPreloadRes", kPreloadCheckSeconds, kPreloadCheckSeconds);
}

// Runs ten times a second until the resources are ready, offering a retry on each round in
// between.
void AutoUpdate::checkPreloadRes() {
    if (!MyUISettings::resReady()) {
        LoadResource::offerRetry(gameObject());
        return;
    }
    // Also stops this poll itself; otherwise the next round would go to login a second time.
    cancelInvoke();
    Util::gotoLogin();
}

void AutoUpdate::refresh() {
    // During the first list download the total is still 0, so no progress is shown and the
    // division below cannot meet a zero.
    if (currentFileSize < 0 || !webRequest || totalFileSize <= 0) return;
    std::int64_t received =
        currentFileSize + static_cast<std::int64_t>(webRequest->downloadedBytes());
    if (received <= 0) return;
    // With 500000 bytes done, 250000 of the present file received and a total of 2000000, this is
    // 37.5, cut to 37, and the text reads 750/2000KB. Kilobytes are 1000 bytes here.
    int percent = static_cast<int>(static_cast<float>(received) / totalFileSize * 100);
    setProgress(QOR_Language::getValue(105008) + std::to_string(percent) + "%）" +
                    std::to_string(received / 1000) + "/" + std::to_string(totalFileSize / 1000) +
                    "KB",
                percent);
    if (auto* label = currentLoadingLabel.get()) label->setText(QOR_Language::getValue(105007));
}
