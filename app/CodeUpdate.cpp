/*
 * Runs the client's boot sequence: it collects settings, decides which copy of the main game
 * module to use, loads it and adds the next boot component. Nothing blocks on a request; each one
 * sits in a Pending slot that Update() polls, and the handler that empties the slot starts the
 * next stage. The stages are path file, version comparison, module download if needed, then module
 * load. LocalServer is the retry budget of both the path file and the version file, so it is
 * refilled between the two.
 */
#include "app/CodeUpdate.h"

#include <charconv>
#include <vector>

#include "app/GameModule.h"
#include "app/SDKLogoDLL.h"
#include "core/RemoteLogSender.h"
#include "core/SceneData.h"
#include "core/StringUtil.h"
#include "engine/codec/Md5.h"
#include "engine/codec/Zlib.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/FileSystem.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"
#include "net/ProtocolSettings.h"
#include "resources/GameConfigParams.h"
#include "resources/UrlManager.h"
#include "sdk/SDKInterface.h"

namespace {

const engine::ComponentRegistration<CodeUpdate> registration(engine::ComponentModule::Boot,
                                                             "CodeUpdate");

constexpr std::int32_t kTakenBudget = 10;
constexpr std::int32_t kHttpBudget = 3;
constexpr std::int32_t kHttpBudgetAfterTimeout = 5;
constexpr std::int32_t kModuleAttempts = 5;
constexpr double kLoadTimeout = 10;
constexpr double kServerLoadTimeout = 60;

// Empty pieces are kept and the result has at least one part, even for empty text, which is why
// packVersionOf() can take front() directly. For example, "a,,b" gives "a", "" and "b". The parts
// point into the caller's text, so that text has to outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        auto next = text.find(separator, at);
        parts.push_back(text.substr(at, next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

// A line of a text file without its line end: CRLF files carry one carriage return per line.
std::string_view withoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The whole text has to be a decimal integer that fits 64 bits: "57" gives 57, while "5a", "57"
// with a carriage return behind it, empty text or an overflow gives none.
std::optional<std::int64_t> number(std::string_view text) {
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "MD5.version" as the second line of a version file; none when it has not both parts.
std::optional<std::pair<std::string, std::int64_t>> moduleLine(std::string_view text) {
    auto lines = split(text, '\n');
    if (lines.size() < 2) return std::nullopt;
    auto parts = split(withoutCarriageReturn(lines[1]), '.');
    if (parts.size() < 2) return std::nullopt;
    // A second line of "abc.57.x" gives "abc" and 57, as parts after the second are ignored. A
    // version that is no number becomes 0 and does not void the MD5 part.
    return std::pair{std::string(parts[0]), number(parts[1]).value_or(0)};
}

// The package's version text up to its last '.' on the first line.
std::string packVersionOf(std::string_view text) {
    std::string_view line = withoutCarriageReturn(split(text, '\n').front());
    // "1.2.3" becomes "1.2"; a line without a dot is returned whole.
    auto dot = line.rfind('.');
    return std::string(dot == std::string_view::npos ? line : line.substr(0, dot));
}

const char* trueFalse(bool value) {
    return value ? "True" : "False";
}

double now() {
    return engine::Time::realtimeSinceStartup();
}

std::shared_ptr<engine::WebRequest> fetch(const std::string& address) {
    auto request = engine::WebRequest::get(address);
    request->send();
    return request;
}

// A response code of 0 passes, so a request that carries no HTTP status is judged by hasError()
// alone. Any other code than 200 fails, redirects and 204 included.
bool failed(const engine::WebRequest& request) {
    long code = request.responseCode();
    return request.hasError() || (code != 0 && code != 200);
}

// A missing file is no error here: the first run has none.
std::optional<std::string> readIfPresent(const std::string& path) {
    if (!engine::FileSystem::exists(path)) return std::nullopt;
    return engine::FileSystem::readAllText(path);
}

bool noServer() {
    return GameConfigParams::getParam(GameConfigParams::KEY_UpdateServer) == "none";
}

}  // namespace

void CodeUpdate::updateLogType(const std::string& value) {
    engine::Log::info("LogSetting:" + value);
    RemoteLogSender::applyOpenLog(value);
}

// The first line whose first field equals the channel id is applied and the rest are ignored. A
// line "ch1,res,1,x,m,a=b" sets the root path "/res", the package flag, "md5fn" to "m" and the
// parameter "a" to "b"; the fourth field is not read. Shorter lines apply just the fields they
// have.
void CodeUpdate::GetResPath(std::string_view text) {
    for (std::string_view line : split(text, '\n')) {
        auto fields = split(withoutCarriageReturn(line), ',');
        if (fields.size() < 2 || fields[0] != SceneData::_channelID) continue;
        // A root path that is already set wins over the one in the file.
        if (UrlManager::serverRootPath().empty() && !fields[1].empty())
            UrlManager::serverRootPath("/" + std::string(fields[1]));
        if (fields.size() >= 3) {
            SceneData::isPackageAll = fields[2] == "1";
            engine::Log::info(std::string("设置分包状态:") + trueFalse(SceneData::isPackageAll));
        }
        if (fields.size() >= 5) {
            GameConfigParams::setParam("md5fn", std::string(fields[4]));
            engine::Log::info("设置md5模式:" + std::string(fields[4]));
        }
        if (fields.size() >= 6) {
            for (std::string_view item : split(fields[5], ';')) {
                // The cut is at the first '=', so "a=b=c" sets "a" to "b=c"; items without '=' are
                // skipped.
                auto equals = item.find('=');
                if (equals == std::string_view::npos) continue;
                std::string key(item.substr(0, equals)), value(item.substr(equals + 1));
                GameConfigParams::setParam(key, value);
                engine::Log::info("设置参数:" + std::string(item));
                // The launch value of this setting was already applied in readLaunchSettings(), so
                // a value arriving here has to be applied again.
                if (key == "openlog") updateLogType(value);
            }
        }
        return;
    }
}

void CodeUpdate::Start() {
    // invoke() refers to these steps by name, so they are registered before any path that can
    // reach Next().
    registerOperation("delayLoad", [this] { delayLoad(); });
    registerOperation("loadInlayVersion", [this] { loadInlayVersion(); });
    registerOperation("gotoAutoUpdate", [this] { gotoAutoUpdate(); });
    Init();
    engine::Log::info("temporaryCachePath:" + engine::Application::temporaryCacheFolder().string());
    readLaunchSettings();
    if (noServer()) {
        // The package road: there is no update server to ask for a path file.
        engine::Log::info("updateserver none: no path file");
        LocalServer = kTakenBudget;
        Next();
        return;
    }
    startPlainDownload();
}

// Restores the starting values of the budgets, versions and MD5s. reStart() does not come through
// here, so a repeated check keeps the versions and MD5s it already knows until newer ones are
// read.
void CodeUpdate::Init() {
    LocalServer = 3;
    loadFileTime = 0;
    resPathData.reset();
    DLL_TIMEOUT = kLoadTimeout;
    loadLocalDllMaxcount = kModuleAttempts;
    loadDllMaxCount = kModuleAttempts;
    dllLocalInlayVersion = 0;
    dllLocalInLayMD5.clear();
    dllLocalVersion = 0;
    dllServerVersion = 0;
    dllServerMD5.clear();
    loadDllBegin = false;
    loadServerFileIndex = 0;
    localVersionFile.clear();
    serverVersionPath.clear();
}

// The launch configuration is read first because the log setting, channel and package flag below
// are taken from its parameters. The channel has to be settled before GetResPath() compares lines
// against it.
void CodeUpdate::readLaunchSettings() {
    GameConfigParams::readLaunchConfig();
    ProtocolSettings::readLaunchConfig();
    updateLogType(GameConfigParams::getParam("openlog"));
    GameConfigParams::setParam("codeversion", "6");
    StringUtil::setRandomSeed(SDKInterface::StringRandomSeed());
    RemoteLogSender::updateURL();
    if (GameConfigParams::hasParam("market"))
        SceneData::_channelID = GameConfigParams::getParam("market");
    if (GameConfigParams::hasParam("packageall")) {
        SceneData::isPackageAll = GameConfigParams::getParam("packageall") == "true";
        engine::Log::info(std::string("是否整包:") + trueFalse(SceneData::isPackageAll));
    }
}

std::string CodeUpdate::pathFileAddress() const {
    return UrlManager::GetServerFilePath(kPathFile) + UrlManager::getNewTime();
}

void CodeUpdate::startPlainDownload() {
    std::string address = pathFileAddress();
    engine::Log::info(address);
    loadFileTime = now();
    plain_ = {fetch(address), loadFileTime};
}

void CodeUpdate::startHttpRequest() {
    http_ = {fetch(pathFileAddress()), now()};
}

void CodeUpdate::Update() {
    watchPathFile();
    watchServerVersion();
    watchModuleDownload();
    watchModuleLoad();
}

// Finished requests are handled before the watchdog test, so an answer that arrives late but is
// complete by this call is still used.
void CodeUpdate::watchPathFile() {
    if (plain_ && plain_.request->isDone()) onPlainDone();
    if (http_ && http_.request->isDone()) onHttpDone();
    // A retry started by onPlainDone() just above carries a fresh start time, so it gets its full
    // watchdog period.
    if (!plain_ || now() - plain_.started <= kDownloadWatchdog) return;
    plain_.request->abort();
    plain_ = {};
    // Timeouts and failed answers draw on the same budget. Starting from 3, the counter goes to 2
    // and 1 with a new plain request each time, and at 0 the HTTP requests take over.
    if (--LocalServer > 0) {
        startPlainDownload();
        return;
    }
    LocalServer = kHttpBudgetAfterTimeout;
    engine::Log::error("资源配置文件下载超时");
    startHttpRequest();
}

void CodeUpdate::onPlainDone() {
    // The slot is emptied before the answer is examined, because the retry below fills the same
    // slot again.
    auto request = std::exchange(plain_, {}).request;
    if (resPathData) return;
    if (!failed(*request)) {
        takePathFile(request->text());
        return;
    }
    if (--LocalServer > 0) {
        startPlainDownload();
        return;
    }
    LocalServer = kHttpBudget;
    startHttpRequest();
}

void CodeUpdate::onHttpDone() {
    auto request = std::exchange(http_, {}).request;
    if (resPathData) return;
    if (!failed(*request)) {
        takePathFile(request->text());
        return;
    }
    // With a budget of 3 this makes three requests in all: the counter falls to 2 and 1 with a
    // retry each, then to 0, which reports the failure.
    if (--LocalServer >= 1) {
        startHttpRequest();
        return;
    }
    failPathFile(*request);
}

// Stores the text first, since a filled resPathData makes the done handlers drop any later answer
// instead of calling Next() twice.
void CodeUpdate::takePathFile(std::string text) {
    resPathData = std::move(text);
    if (!SceneData::channel.empty()) GetResPath(*resPathData);
    // The path file may have used up the budget, so it is refilled for the version file requests.
    LocalServer = kTakenBudget;
    Next();
}

// No further step is scheduled from here: the boot sequence stops with the message on screen. The
// status text is optional, as the scene may lack the object or its Text component.
void CodeUpdate::failPathFile(const engine::WebRequest& request) {
    engine::Log::error("未加载到资源配置文件：" + request.url() + request.error() +
                       std::to_string(request.responseCode()));
    auto* status = engine::GameObject::find("UIRoot/Text");
    auto* text = status ? status->getComponent<engine::Text>() : nullptr;
    if (text) text->setText(GameConfigParams::getParam("lang") == "ru" ? kFailureRu : kFailureCn);
}

// Chooses between the module check and going straight on without a run-time module. The direct way
// is taken in the editor, when desktopBuild is off, or when UrlManager::serverRes is set.
void CodeUpdate::Next() {
    if (!desktopBuild || engine::Application::isEditor()) {
        engine::Log::info("程序模块不能在运行时加载");
        gotoAutoUpdate();
        return;
    }
    if (UrlManager::serverRes) {
        gotoAutoUpdate();
        return;
    }
    dll_local_url = localRoot() + "/";
    localVersionFile = localRoot() + "/dllversion.bytes";
    // The folder has to exist before the delayed step writes the version and info files into it.
    engine::FileSystem::makeDirectories(localRoot());
    invoke("delayLoad", 1.0);
}

void CodeUpdate::gotoAutoUpdate() {
    // The module check normally sets "packversion" itself; this covers the roads that skipped it,
    // and leaves a value that is already there alone.
    if (!GameConfigParams::hasParam("packversion")) {
        if (auto text = engine::Application::builtInText("version"))
            GameConfigParams::setParam("packversion", packVersionOf(*text));
    }
    engine::Log::info("gotoAutoUpdate");
    gameObject()->addComponent<SDKLogoDLL>();
}

// Trailing slashes are dropped because callers append their own, so "/data/res//" becomes
// "/data/res". A lone "/" is kept.
std::string CodeUpdate::localRoot() const {
    std::string root = UrlManager::ResourcesRootPath();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

std::string CodeUpdate::localModulePath() const {
    return localRoot() + "/" + kModuleFile;
}

void CodeUpdate::delayLoad() {
    loadInlayVersion();
}

// Reads what the installed package contains before any server is asked. The package's info text is
// compared with the copy stored by an earlier run; a missing or different copy means a first run
// or an install over an older one.
void CodeUpdate::loadInlayVersion() {
    std::string info = engine::Application::builtInText("info").value_or("");
    engine::Log::info("安装包时间:" + info);
    auto localInfo = readIfPresent(localRoot() + "/" + infoFileName);
    isFirstRun = !localInfo || *localInfo != info;
    if (isFirstRun)
        engine::Log::info(
            std::string(localInfo ? "覆盖安装后首次运行，时间信息" : "首次运行，时间信息") + info);
    auto version = engine::Application::builtInText("version");
    if (!version) {
        engine::Log::error("安装包内没有版本文件");
        gotoNextScene();
        return;
    }
    versionStr = *version;
    std::string localVersion = localRoot() + "/" + codeVersionFileName;
    // The info file is written after the version file. If the first run breaks off between the
    // two, the info still differs at the next start and both are written again.
    if (isFirstRun || !engine::FileSystem::exists(localVersion)) {
        engine::FileSystem::writeAllText(localVersion, versionStr);
        engine::FileSystem::writeAllText(localRoot() + "/" + infoFileName, info);
    }
    if (split(versionStr, '\n').size() < 2) {
        engine::Log::error("安装包版本文件没有程序模块行");
        gotoNextScene();
        return;
    }
    GameConfigParams::setParam("packversion", packVersionOf(versionStr));
    // A bad module line is logged but does not end the check, as the server may still name a
    // module to download.
    if (auto line = moduleLine(versionStr)) {
        dllLocalInLayMD5 = line->first;
        dllLocalInlayVersion = line->second;
    } else {
        engine::Log::error("安装包程序模块行无效");
    }
    loadServerVersion();
}

// Without an update server the request is skipped and dllServerVersion keeps its value, which is 0
// after Init(), so no positive local or package version can look outdated.
void CodeUpdate::loadServerVersion() {
    if (noServer()) {
        loadLocalDllVersion();
        return;
    }
    serverVersionPath = UrlManager::GetServerFilePath(codeVersionFileName);
    serverVersion_ = {fetch(serverVersionPath + UrlManager::getNewTime()), now()};
}

void CodeUpdate::watchServerVersion() {
    if (!serverVersion_) return;
    if (serverVersion_.request->isDone()) {
        onServerVersionDone();
        return;
    }
    if (now() - serverVersion_.started <= kDownloadWatchdog) return;
    serverVersion_.request->abort();
    serverVersion_ = {};
    // Timeouts here and failures in onServerVersionDone() share one budget. When it runs out, the
    // check goes on with the versions known so far rather than stopping.
    if (--LocalServer > 0) {
        loadServerVersion();
        return;
    }
    loadLocalDllVersion();
}

void CodeUpdate::onServerVersionDone() {
    auto request = std::exchange(serverVersion_, {}).request;
    if (!failed(*request)) {
        std::string text = request->text();
        engine::Log::info("服务端版本信息：" + text);
        // An answer without a valid module line is not retried; the server version and MD5 stay as
        // they were.
        if (auto line = moduleLine(text)) {
            dllServerMD5 = line->first;
            dllServerVersion = line->second;
        }
        loadLocalDllVersion();
        return;
    }
    if (--LocalServer > 0) {
        loadServerVersion();
        return;
    }
    engine::Log::error("未加载到服务端版本文件：" + serverVersionPath);
    loadLocalDllVersion();
}

// Decides whether a download is needed by comparing three versions: the stored copy's, the
// package's and the server's. With the server at 12, a package at 10 and a stored copy at 11 lead
// to a download; if either of them is at 12 or above, there is none.
void CodeUpdate::loadLocalDllVersion() {
    if (auto text = readIfPresent(localVersionFile)) {
        engine::Log::info("本地DLL版本：" + *text);
        auto parts = split(*text, '.');
        if (parts.size() >= 2) dllLocalVersion = number(parts[1]).value_or(0);
        if (dllLocalVersion >= dllServerVersion || dllLocalInlayVersion >= dllServerVersion) {
            gotoNextScene();
            return;
        }
    } else if (dllLocalInlayVersion >= dllServerVersion) {
        // Records the server's MD5 and version although nothing was downloaded. dllLocalVersion is
        // not changed here, so gotoNextScene() still compares with its old value.
        saveVersion();
        gotoNextScene();
        return;
    }
    downloadModule();
}

// Also serves as the retry step, so it leaves loadDllMaxCount to its callers. Setting loadDllBegin
// is what lets watchModuleDownload() do anything.
void CodeUpdate::downloadModule() {
    loadDllBegin = true;
    currentFileName = kModuleFile;
    engine::Log::info("DLL From Server:" + currentFileName);
    moduleDownload_ = {fetch(UrlManager::GetServerFilePath(kModuleFile) + UrlManager::getNewTime()),
                       now()};
}

void CodeUpdate::watchModuleDownload() {
    if (!loadDllBegin) return;
    if (moduleDownload_ && moduleDownload_.request->isDone()) {
        auto request = std::exchange(moduleDownload_, {}).request;
        // An empty body counts as a failed attempt, so the stored module is not replaced by an
        // empty file.
        if (!failed(*request) && !request->bytes().empty()) {
            engine::FileSystem::remove(localModulePath());
            engine::FileSystem::writeAllBytes(localModulePath(), request->bytes());
            loadServerFileIndex = 1;
        } else if (--loadDllMaxCount > 0) {
            downloadModule();
            return;
        } else {
            loadDllBegin = false;
            // When the downloads are used up, the boot goes on with the copies at hand. A stored
            // copy at 11 may then be tried first, but onModuleLoaded() holds it to the MD5 for the
            // server's version and falls back to the package on a mismatch.
            gotoNextScene();
            return;
        }
    }
    if (loadServerFileIndex == 1) {
        // Raising the local version is what makes gotoNextScene() pick the new file: with the
        // package at 10 and the server at 12, it now sees 10 < 12.
        if (dllServerVersion != 0) dllLocalVersion = dllServerVersion;
        loadDllBegin = false;
        saveVersion();
        gotoNextScene();
        return;
    }
    if (!moduleDownload_ || now() - moduleDownload_.started <= kModuleDownloadWatchdog) return;
    moduleDownload_.request->abort();
    moduleDownload_ = {};
    // A timeout costs one attempt from the same budget as a failed answer; starting from 5, the
    // fifth lost attempt gives up.
    if (--loadDllMaxCount > 0) {
        downloadModule();
        return;
    }
    loadDllBegin = false;
    gotoNextScene();
}

void CodeUpdate::saveVersion() {
    engine::FileSystem::writeAllText(localVersionFile,
                                     dllServerMD5 + "." + std::to_string(dllServerVersion));
}

// Picks the first source to try. The stored copy has to be strictly newer than the package's and
// its file has to exist; on equal versions the package's copy is used.
void CodeUpdate::gotoNextScene() {
    bool local =
        dllLocalInlayVersion < dllLocalVersion && engine::FileSystem::exists(localModulePath());
    GameConfigParams::setParam("dllversion",
                               std::to_string(local ? dllLocalVersion : dllLocalInlayVersion));
    startModuleLoad(local ? ModuleSource::Local : ModuleSource::Package);
}

// Starts reading a copy from the given source and remembers the source, which decides the retry
// address and the expected MD5 later. The server gets a longer timeout than the two copies on the
// device.
void CodeUpdate::startModuleLoad(ModuleSource source) {
    moduleSource_ = source;
    std::string address;
    std::int64_t version = 0;
    switch (source) {
        case ModuleSource::Local:
            address = "file://" + localModulePath();
            version = dllLocalVersion;
            DLL_TIMEOUT = kLoadTimeout;
            break;
        case ModuleSource::Package:
            address = UrlManager::GetInlayFilePath(kModuleFile);
            version = dllLocalInlayVersion;
            DLL_TIMEOUT = kLoadTimeout;
            break;
        case ModuleSource::Server:
            address = UrlManager::GetServerFilePath(kModuleFile) + UrlManager::getNewTime();
            version = dllServerVersion;
            DLL_TIMEOUT = kServerLoadTimeout;
            break;
    }
    // The version of the copy being loaded, not of a copy that was refused.
    GameConfigParams::setParam("dllversion", std::to_string(version));
    moduleLoad_ = {fetch(address), now()};
}

void CodeUpdate::watchModuleLoad() {
    if (!moduleLoad_) return;
    if (moduleLoad_.request->isDone()) {
        onModuleLoaded();
        return;
    }
    if (now() - moduleLoad_.started <= DLL_TIMEOUT) return;
    moduleLoad_.request->abort();
    moduleLoad_ = {};
    moduleLoadFailed();
}

// Handles a copy that could not be read at all by trying the same source again. A copy that was
// read but refused goes to another source in onModuleLoaded() instead. The budget is not refilled
// when the source changes, so all sources draw on it.
void CodeUpdate::moduleLoadFailed() {
    if (--loadLocalDllMaxcount > 0) {
        startModuleLoad(moduleSource_);
        return;
    }
    reStart();
}

// Moves along the chain of sources when loadModule() refuses the bytes: stored copy, then package,
// then server, then a new round through reStart(). Each copy is checked against the MD5 of the
// version file that describes it.
void CodeUpdate::onModuleLoaded() {
    auto request = std::exchange(moduleLoad_, {}).request;
    if (failed(*request)) {
        engine::Log::warning("程序模块读取失败:" + request->url() + " " + request->error());
        moduleLoadFailed();
        return;
    }
    const engine::Bytes& stored = request->bytes();
    switch (moduleSource_) {
        case ModuleSource::Local:
            // A local copy that does not match the server's MD5 is never run.
            if (loadModule(stored, dllServerMD5, "local")) return;
            startModuleLoad(ModuleSource::Package);
            return;
        case ModuleSource::Package:
            if (loadModule(stored, dllLocalInLayMD5, "package")) return;
            startModuleLoad(ModuleSource::Server);
            return;
        case ModuleSource::Server:
            engine::FileSystem::writeAllBytes(localModulePath(), stored);
            if (loadModule(stored, dllServerMD5, "server")) return;
            reStart();
            return;
    }
}

bool CodeUpdate::loadModule(engine::ByteView stored, const std::string& expectedMd5,
                            const char* what) {
    // The hash covers the bytes as stored, before inflating, so a version file has to carry the
    // MD5 of the compressed module. The comparison is exact, including the case of the hex digits.
    std::string md5 = engine::Md5::hex(stored);
    // Without an expected MD5 nothing is loaded, so a source whose version line was not read is
    // refused here.
    if (expectedMd5.empty() || md5 != expectedMd5) {
        engine::Log::error(std::string("程序模块MD5不符, 拒绝") + what + ": " + md5 +
                           " != " + expectedMd5 + " 长度 " + std::to_string(stored.size()));
        return false;
    }
    std::string error;
    auto inflated = engine::Zlib::inflate(stored, &error);
    if (!inflated || inflated->empty()) {
        engine::Log::error(std::string("程序模块解压失败: ") + what + ": " + error);
        return false;
    }
    auto module = GameModule::load(*inflated, &error);
    if (!module) {
        engine::Log::error(std::string("程序模块加载失败: ") + what + ": " + error);
        return false;
    }
    // The module is stored before the next step is scheduled, since GameModule::loaded() finds it
    // here and this reference keeps the library mapped.
    SceneData::assembly = std::move(module);
    loadLocalDllMaxcount = kModuleAttempts;
    invoke("gotoAutoUpdate", 0.5);
    return true;
}

// Refills the three budgets before the round begins again at loadInlayVersion(); without that, the
// first failure of the new round would already exhaust them.
void CodeUpdate::reStart() {
    engine::Log::info("重新运行Dll版本检查流程");
    dll_local_url = localRoot() + "/";
    loadLocalDllMaxcount = kModuleAttempts;
    loadDllMaxCount = kModuleAttempts;
    LocalServer = kTakenBudget;
    invoke("loadInlayVersion", 1.0);
}
