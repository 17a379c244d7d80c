/*
 * Decides whether the installed program must be replaced, and if so fetches the new installer and
 * starts it. Start only prepares files and named operations; the work begins when
 * UpdateResourceToSD calls ResourceVersionCompare, which relies on the version and installer name
 * already read from the server into QOR_AutoUpdateUtil. From there control runs through checkWifi,
 * loadApk, loadApkComplete and installApk, or through saveVersionToFile to
 * gotoUpdateServerResource. The version file links one run to the next: it is raised once a
 * download is on disk, so a later start can install that file without fetching it again.
 */
#include "resources/UpdateApk.h"

#include <algorithm>
#include <utility>

#include "data/QOR_Language.h"
#include "engine/codec/Md5.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/storage/FileSystem.h"
#include "engine/ui/Image.h"
#include "engine/web/WebRequest.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/QOR_AutoUpdateUtil.h"
#include "resources/QOR_GameVersion.h"
#include "resources/UpdateResourceToSD.h"
#include "resources/UrlManager.h"
#include "ui/LoadingScreen.h"
#include "ui/TipDialog.h"

namespace {

using Util = QOR_AutoUpdateUtil;

const engine::ComponentRegistration<UpdateApk> registration(engine::ComponentModule::MainGame,
                                                            "UpdateApk");

void setProgress(const std::string& text, int value) {
    if (auto* screen = LoadingScreen::getInstance()) screen->setPrgress(text, value);
}

// The entry a file list holds for the installer, when one does.
const AutoUpdateVo* listedInstaller() {
    // The first list with the name wins, in the order written here. The pointer leads into the
    // dictionary itself, so it must not be kept across changes to it.
    for (const auto* list :
         {&FileVersionManager::allFilesDic, &FileVersionManager::allFilesInlayDic,
          &FileVersionManager::modelUpdateListDic}) {
        auto it = list->find(Util::APK_NAME);
        if (it != list->end()) return &it->second;
    }
    return nullptr;
}

}  // namespace

// Operations are registered before the branch because invoke names its target by string; a renamed
// operation must change in both places. With serverRes set, the login follows and no version file
// is made.
void UpdateApk::Start() {
    if (auto* bar = progressBar.get()) bar->setFillAmount(0);
    Util::createDirectory(UrlManager::ResourcesRootPath());
    localeProgrammeVersionFile = UrlManager::ResourcesRootPath() + "/ProgrammeVersion.txt";
    Util::updateApk = this;
    registerOperation("jumpToLogin", [this] { jumpToLogin(); });
    registerOperation("gotoUpdateServerResource", [this] { gotoUpdateServerResource(); });
    registerOperation("installApk", [this] { installApk(); });
    if (UrlManager::serverRes) {
        invoke("jumpToLogin", kLoginDelay);
        return;
    }
    createVersionFile();
    Util::createLocaleUpdateFile();
}

void UpdateApk::createVersionFile() {
    if (engine::FileSystem::exists(localeProgrammeVersionFile)) return;
    engine::Log::info("写入本地SD卡版本号文件:" + localeProgrammeVersionFile);
    Util::writeNumberFile(localeProgrammeVersionFile, 0);
}

std::string UpdateApk::installerPath() const {
    return UrlManager::ResourcesRootPath() + "/" + Util::APK_NAME;
}

void UpdateApk::ResourceVersionCompare() {
    createVersionFile();
    engine::Log::info("检查apk更新");
    Util::Log(QOR_Language::getValue(107471));
    // The stored version is settled in steps: the number from the file, then the package's if that
    // is below 1, then PROGRAM_VERSION if it is still not positive. If the package text cannot be
    // loaded, the stored number stands in for the package's.
    if (auto version = Util::readNumberFile(localeProgrammeVersionFile))
        sdCard_ProgramVersion = *version;
    auto packageText = engine::Application::builtInText("version");
    auto packaged =
        packageText ? Util::programVersion(Util::firstLine(*packageText), 2) : std::nullopt;
    if (!packageText) {
        engine::Log::error("安装包内部版本文件加载失败3");
        inlay_Program_version = sdCard_ProgramVersion;
    } else if (packaged) {
        inlay_Program_version = *packaged;
        engine::Log::info("内部程序版本：" + std::to_string(*packaged));
        if (sdCard_ProgramVersion < 1) sdCard_ProgramVersion = *packaged;
    }
    if (sdCard_ProgramVersion <= 0) sdCard_ProgramVersion = QOR_GameVersion::PROGRAM_VERSION;
    SetApkPath();
    const std::int64_t server = Util::versionProgramServer;
    // A negative number means a version that was not obtained. Compared as it is, a negative
    // server version would pass for an old one and skip the update.
    if (sdCard_ProgramVersion < 0 || server < 0) {
        engine::Log::error("程序版本号未读取:" + std::to_string(sdCard_ProgramVersion) +
                           "服务端:" + std::to_string(server));
        Util::showReconnectBox(QOR_Language::getValue(105024), QOR_Language::getValue(105011),
                               VoidCallback::bind(this, &UpdateApk::restartChain));
        return;
    }
    engine::Log::info("比较apk版本");
    // With 2003 stored and packaged and 2004 on the server, the installer is downloaded and 2004
    // stored. If it is not installed then, the next start finds 2004 stored but still 2003
    // packaged: the equal branch installs the file on disk, or falls through to the download when
    // it is gone. Once installed, the package says 2004 and the test fails.
    if (sdCard_ProgramVersion != 0 && server >= sdCard_ProgramVersion &&
        inlay_Program_version < server) {
        if (server == sdCard_ProgramVersion) {
            engine::Log::info("下载安装apk");
            if (engine::FileSystem::exists(installerPath())) {
                engine::Log::info("安装本地下载的apk");
                installApk();
                return;
            }
        } else if (Util::IsAppStore()) {
            engine::Log::info("从appstore更新");
            return;
        }
        checkWifi();
        return;
    }
    engine::Log::info("apk无需更新");
    saveVersionToFile();
    invoke("gotoUpdateServerResource", kHandOverDelay);
}

// confirmReload clears the attempt counter and fetches the server version again, which can lead
// back to ResourceVersionCompare here.
void UpdateApk::restartChain() {
    if (auto* unpack = Util::updateResourceToSd.get()) unpack->confirmReload();
}

void UpdateApk::SetApkPath() {
    auto platform = engine::Application::platform();
    bool ios = platform == engine::Platform::IPhone ||
               (platform == engine::Platform::MacOS && engine::Application::isEditor());
    // Appended in place to the name readServerVersion assigned. The download address,
    // installerPath and the list lookup all use the result, so this has to run before them.
    Util::APK_NAME += ios ? ".ipa" : ".apk";
    apkPath = GameConfigParams::getParam(GameConfigParams::KEY_UpdateServer) +
              UrlManager::serverRootPath() + (ios ? "/bin/ios/" : "/bin/android/") + Util::APK_NAME;
    engine::Log::info("UpdateApk-apkPath=" + apkPath);
}

void UpdateApk::checkWifi() {
    engine::Log::info("检查wifi并下载apk");
    if (engine::Application::networkReachability() ==
        engine::NetworkReachability::ViaLocalAreaNetwork) {
        startRoutine(loadApk());
        return;
    }
    TipDialog::Show(QOR_Language::getValue(10004), VoidCallback::bind(this, &UpdateApk::onConfirm),
                    VoidCallback::bind(this, &UpdateApk::onCancel), QOR_Language::getValue(10005),
                    QOR_Language::getValue(10006), 2, 0, 1, 420, 250);
}

void UpdateApk::onConfirm() {
    startRoutine(loadApk());
}

void UpdateApk::onCancel() {
    engine::Application::quit();
}

engine::Routine UpdateApk::loadApk() {
    engine::Log::info("下载apk:" + apkPath);
    wwwApk = engine::WebRequest::get(apkPath + UrlManager::getNewTime());
    wwwApk->send();
    while (!wwwApk->isDone()) {
        int percent = static_cast<int>(wwwApk->progress() * 100);
        setProgress(std::to_string(percent) + QOR_Language::getValue(105017), percent);
        co_await engine::nextFrame();
    }
    // Taken out of the member first, so wwwApk is null again after failure as well as success,
    // while the local keeps the body alive through loadApkComplete.
    auto finished = std::exchange(wwwApk, nullptr);
    if (finished->hasError()) {
        engine::Log::error("下载apk失败:" + finished->error());
        setProgress(QOR_Language::getValue(105016), 100);
        co_return;
    }
    engine::Log::info("下载apk成功");
    loadApkComplete(finished->bytes());
}

void UpdateApk::loadApkComplete(const engine::Bytes& body) {
    std::string path = installerPath();
    if (body.empty() ||
        !Util::saveFileToLocale(UrlManager::ResourcesRootPath(), Util::APK_NAME, body)) {
        setProgress(QOR_Language::getValue(105018) + path + "[-]", 100);
        return;
    }
    // Noted from the bytes in memory, so that installerComplete can compare the file on disk with
    // them. The version is saved only after the write succeeded, because a stored number equal to
    // the server's sends the next start to this file first.
    downloadedSize_ = static_cast<std::int64_t>(body.size());
    downloadedMd5_ = engine::Md5::hex(body);
    saveVersionToFile();
    invoke("installApk", kHandOverDelay);
}

void UpdateApk::saveVersionToFile() {
    if (!engine::FileSystem::exists(localeProgrammeVersionFile)) return;
    // Taking the largest keeps the stored number from falling: server 2003, package 2004 and
    // stored 2002 give 2004.
    std::int64_t version =
        std::max({Util::versionProgramServer, inlay_Program_version, sdCard_ProgramVersion});
    engine::Log::info("保存本地APK版本：" + std::to_string(version));
    Util::writeNumberFile(localeProgrammeVersionFile, version);
}

bool UpdateApk::installerComplete(const std::string& path) const {
    std::int64_t size = engine::FileSystem::length(path);
    if (size <= 0) return false;
    // -1 and an empty md5 mean that nothing was downloaded in this run, as when the file is left
    // from an earlier start. A list entry overrides each value only where it has one. The md5
    // strings are compared as text, so they must agree in letter case too.
    std::int64_t expectedSize = downloadedSize_;
    std::string expectedMd5 = downloadedMd5_;
    if (const AutoUpdateVo* listed = listedInstaller()) {
        if (listed->size > 0) expectedSize = listed->size;
        if (!listed->md5.empty()) expectedMd5 = listed->md5;
    }
    if (expectedSize >= 0 && size != expectedSize) return false;
    if (expectedMd5.empty()) return true;
    auto md5 = engine::Md5::fileHex(path);
    return md5 && *md5 == expectedMd5;
}

void UpdateApk::installApk() {
    std::string path = installerPath();
    if (!installerComplete(path)) {
        // A damaged file would fail again on every start: drop it so that the next start
        // downloads a fresh one.
        engine::Log::error("apk文件不完整:" + path);
        engine::FileSystem::remove(path);
        setProgress(QOR_Language::getValue(105016), 100);
        return;
    }
    // Handed over first: once the application has quit nothing would run the hand-over.
    if (!engine::Application::openURL(path)) {
        engine::Log::error("apk安装启动失败:" + path);
        setProgress(QOR_Language::getValue(105016), 100);
        return;
    }
    engine::Application::quit();
}

void UpdateApk::gotoUpdateServerResource() {
    if (auto* update = Util::autoUpdate.get()) update->callOperation("ResourceVersionCompare");
}

void UpdateApk::jumpToLogin() {
    Util::gotoLogin();
}

void UpdateApk::createDirectoryByFileName(const std::filesystem::path& path) {
    Util::createDirectory(path.parent_path());
}
