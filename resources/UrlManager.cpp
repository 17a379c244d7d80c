/*
 * Works out which copy of a resource to read and the address to read it from.
 * GetRealResourcesRootPath trims the name, isNewestFileInInlay weighs the three file lists of
 * FileVersionManager, rootOfCopy turns the answer into a root, and memoisedUrl joins root and
 * name. The roots are built from platform folders and launch settings and share one Roots object
 * without a lock. A root does not notice when something it was built from changes later; its text
 * has to be cleared first, as the serverRootPath setter does.
 */
#include "resources/UrlManager.h"

#include <filesystem>
#include <initializer_list>

#include "core/SceneData.h"
#include "engine/codec/Strings.h"
#include "engine/core/Log.h"
#include "engine/storage/PathValidator.h"
#include "engine/time/WallClock.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/StringCache.h"

namespace {

using engine::Application;
using engine::Platform;

// Computed on first use; an empty text is computed again on the next use.
struct Roots {
    std::string fixResource;
    std::string serverResourcesPath;
    std::string localResourcePath;
    std::string inlayResourcePath;
    std::string resourceRootPath;
    std::string resourceRootFilePath;
    std::string editorMapPath;
    std::string editorMapFilePath;
};

// A static inside the function is built at the first call, so the roots are usable even while
// other static objects are still being constructed.
Roots& roots() {
    static Roots r;
    return r;
}

// Adds up the sizes first so that the text is allocated once. The views may point at temporaries
// such as folderText(...), because those live until the caller's whole expression is done.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (auto part : parts) size += part.size();
    std::string text;
    text.reserve(size);
    for (auto part : parts) text.append(part);
    return text;
}

// Lines that name a file on every request: one buffer serves them all.
void logWithName(std::string_view prefix, std::string_view name) {
    // Keeps its capacity between calls, which also ties this function to one thread.
    static std::string line;
    line.assign(prefix).append(name);
    engine::Log::info(line);
}

// Gives '/' as the separator on Windows too; the rfind('/') cuts in getLocalResourcePath and
// EditorMapPath depend on that.
std::string folderText(const std::filesystem::path& folder) {
    return folder.generic_string();
}

// Null means the name is not listed. The pointer leads into the list itself, so it must not be
// kept across a change of that list.
const AutoUpdateVo* entryOf(const FileVersionManager::FileList& list, std::string_view name) {
    auto it = list.find(name);
    return it == list.end() ? nullptr : &it->second;
}

// Names of the start-up screens' pictures, which never come from the server when unlisted.
bool namesStartPicture(std::string_view name) {
    // A match anywhere in the name counts, so "images/login_bg.png" is a start picture.
    for (std::string_view part : {"gamelogin", "vem_logo", "loading1", "login_bg"}) {
        if (name.find(part) != std::string_view::npos) return true;
    }
    return false;
}

bool backgroundDownloadAllowed() {
    return UrlManager::loadWithOutWIFI ||
           Application::networkReachability() == engine::NetworkReachability::ViaLocalAreaNetwork;
}

const std::string& packageRoot() {
    std::string& root = roots().inlayResourcePath;
    if (!root.empty()) return root;
    // The package folder is a plain folder here on every platform, so its address is file://.
    if (Application::isDesktopEditor()) {
        root = joined({UrlManager::FIX_FILE_PATH, UrlManager::getLocalResourcePath(), "/"});
    } else {
        root = joined({UrlManager::FIX_FILE_PATH, folderText(Application::packageFolder()),
                       UrlManager::FIX_RESOURCE(), "/"});
    }
    engine::Log::info("<color=#00FF00>包内资源路径设置为:</color>" + root);
    return root;
}

// Names are appended without a separator, so each root that is not empty ends in "/". The Windows
// player's folder has no FIX_RESOURCE part, unlike those of the phones.
std::string localRoot() {
    if (Application::isDesktopEditor()) return UrlManager::getLocalResourcePath() + "_Update/";
    switch (Application::platform()) {
        case Platform::Android:
        case Platform::IPhone:
            return joined(
                {folderText(Application::storageFolder()), UrlManager::FIX_RESOURCE(), "/"});
        case Platform::Windows:
            return folderText(Application::packageFolder()) + "/Update/";
        default:
            return {};
    }
}

const std::string& localFileRoot() {
    std::string& fileRoot = roots().resourceRootFilePath;
    if (fileRoot.empty())
        fileRoot = joined({UrlManager::FIX_FILE_PATH, UrlManager::ResourcesRootPath()});
    return fileRoot;
}

const std::string& editorMapFileRoot() {
    std::string& root = roots().editorMapFilePath;
    if (root.empty()) root = joined({UrlManager::FIX_FILE_PATH, UrlManager::EditorMapPath()});
    return root;
}

const std::string& rootOfCopy(std::int32_t copy, std::string_view name) {
    // serverRes overrides the choice made from the lists, even for a file of the package.
    if (copy == UrlStruct::kServer || UrlManager::serverRes) {
        logWithName("使用服务端路径:", name);
        return UrlManager::getUrl();
    }
    if (copy == UrlStruct::kLocal) {
        logWithName("使用本地路径:", name);
        return localFileRoot();
    }
    return packageRoot();
}

// root + name, kept by the string memo so that a request for a known file makes no new text.
std::string_view memoisedUrl(const std::string& root, std::string_view name) {
    // The root is part of the key, so after a change of the server root the same name gets a new
    // address instead of the remembered one.
    return StringCache::getInstance().getCacheString(root, name, StringCache::LINK_STR_Profile,
                                                     {root, name});
}

}  // namespace

// Without a platform folder the text is "/MMOResources/", which is not empty and so is cached as
// well.
const std::string& UrlManager::FIX_RESOURCE() {
    std::string& text = roots().fixResource;
    if (text.empty())
        text = joined({"/MMOResources/", PlatformFolderForAssetBundles().value_or("")});
    return text;
}

std::string UrlManager::GetAudioPath(std::string_view id) {
    return joined({FIX_AUDIO, FIX_SLANT, id});
}

std::string UrlManager::GetImagesPath(std::string_view path) {
    return joined({FIX_IMAGES, FIX_SLANT, path});
}

std::string UrlManager::GetConfigPath(std::string_view path) {
    return joined({FIX_CONFIGS, FIX_SLANT, path});
}

std::string UrlManager::GetMapPath(std::string_view folder, std::string_view fileName) {
    return joined({FIX_MAPS, FIX_SLANT, folder, FIX_SLANT, fileName});
}

std::string UrlManager::ModelPath(std::string_view name, std::string_view type) {
    return joined({type, FIX_SLANT, name});
}

// Atlas "bag" with sprite "slot" gives "atlas/bag?slot". The reference is to the memo's own
// string.
const std::string& UrlManager::ModuleAtlasPath(std::string_view atlasName,
                                               std::string_view spriteName, std::string_view type) {
    return StringCache::getInstance().getCacheString(
        atlasName, spriteName, StringCache::LINK_STR_Profile,
        {type, FIX_SLANT, atlasName, NAME_QUEST_MARK, spriteName});
}

std::string UrlManager::GetInlayFilePath(std::string_view path) {
    return joined({packageRoot(), path});
}

const std::string& UrlManager::ResourcesRootPath() {
    // Answered before the cache is touched, so switching serverRes off again brings back the local
    // root.
    if (serverRes) return getUrl();
    std::string& root = roots().resourceRootPath;
    if (!root.empty()) return root;
    root = localRoot();
    roots().resourceRootFilePath.clear();
    engine::Log::info("<color=#00FF00>本地资源目录设置为:</color>" + root);
    return root;
}

const std::string& UrlManager::getUrl() {
    std::string& root = roots().serverResourcesPath;
    if (!root.empty()) return root;
    // With server "host", sub-path "/ch1" and Android this gives "host/ch1/MMOResources/Android/".
    root = joined({GameConfigParams::getParam(GameConfigParams::KEY_UpdateServer), serverRootPath(),
                   FIX_RESOURCE(), "/"});
    engine::Log::info("<color=#00FF00>服务端资源路径设置为:</color>" + root);
    return root;
}

// Unlike in getUrl, no "/" follows FIX_RESOURCE here, so path has to begin with its own.
std::string UrlManager::GetPlistPath(std::string_view path) {
    return "http://" + GameConfigParams::getParam("plisthost") + serverRootPath() + FIX_RESOURCE() +
           std::string(path);
}

std::string UrlManager::GetServerFilePath(std::string_view path) {
    return joined({getUrl(), path});
}

const std::string& UrlManager::getLocalResourcePath() {
    std::string& folder = roots().localResourcePath;
    if (!folder.empty()) return folder;
    folder = folderText(Application::dataFolder());
    // Goes up two folders: "/work/client/Assets" becomes "/work/client", then "/work", and on
    // Windows ends as "/work/MMOResources/Windows". A path that runs out of slashes becomes empty.
    for (int i = 0; i < 2; ++i) {
        auto slash = folder.rfind('/');
        folder.resize(slash == std::string::npos ? 0 : slash);
    }
    folder += FIX_RESOURCE();
    return folder;
}

const std::string& UrlManager::EditorMapPath() {
    std::string& folder = roots().editorMapPath;
    if (!folder.empty()) return folder;
    folder = folderText(Application::dataFolder());
    auto slash = folder.rfind('/');
    // Goes up one folder and keeps the slash: "/work/client/Assets" becomes "/work/client/".
    folder.resize(slash == std::string::npos ? 0 : slash + 1);
    return folder;
}

// Example: local version 5 against package version 7 drops the local entry and answers kPackage,
// or kServer when the background list has another md5 and downloading is allowed. With both at 7
// the local copy stays in use.
std::int32_t UrlManager::isNewestFileInInlay(std::string_view url) {
    const AutoUpdateVo* inlay = entryOf(FileVersionManager::allFilesInlayDic, url);
    const AutoUpdateVo* local = entryOf(FileVersionManager::allFilesDic, url);
    const AutoUpdateVo* background = entryOf(FileVersionManager::modelUpdateListDic, url);
    // A local copy older than the package's is not used.
    if (local && inlay && inlay->version > local->version) local = nullptr;
    // Compares content by md5, not by version, so an entry with the same md5 causes no download.
    // The network state is asked for only when the md5 differs.
    auto changedInBackground = [&](const AutoUpdateVo& kept) {
        return background && background->md5 != kept.md5 && backgroundDownloadAllowed();
    };
    if (local) return changedInBackground(*local) ? UrlStruct::kServer : UrlStruct::kLocal;
    if (inlay) return changedInBackground(*inlay) ? UrlStruct::kServer : UrlStruct::kPackage;
    if (background && backgroundDownloadAllowed()) return UrlStruct::kServer;
    // An empty package list proves nothing about the file, so the package is assumed. Without this
    // test, names looked up before the list is loaded could go to the network.
    if (FileVersionManager::allFilesInlayDic.empty()) {
        engine::Log::info("还没加载包内文件列表");
        return UrlStruct::kPackage;
    }
    // The server is tried only for a name inside a folder, such as "ui/a.png", and only when the
    // update server setting is not "none". A bare file name stays with the package.
    if (!namesStartPicture(url) && url.find('/') != std::string_view::npos &&
        GameConfigParams::getParam(GameConfigParams::KEY_UpdateServer) != "none") {
        logWithName("缺失资源，直接从网络读取:", url);
        return UrlStruct::kServer;
    }
    return UrlStruct::kPackage;
}

UrlStruct UrlManager::GetRealResourcesRootPath(std::string_view fileName, bool isInlayPath) {
    std::string_view name = trimLeadingSlashes(fileName);
    // isInlayPath matters only when nothing is left of the name; the result is then the address of
    // the root itself. Otherwise the lists decide.
    std::int32_t copy = name.empty() ? (isInlayPath ? UrlStruct::kPackage : UrlStruct::kLocal)
                                     : isNewestFileInInlay(name);
    const std::string& root = rootOfCopy(copy, name);
    // In the desktop editor a name containing "maps/" is read from the project's map folder,
    // whatever the lists answered.
    if (Application::isDesktopEditor() && name.find("maps/") != std::string_view::npos) {
        return {memoisedUrl(editorMapFileRoot(), name), UrlStruct::kPackage};
    }
    return {memoisedUrl(root, name), copy};
}

// Returns a view into the caller's text, so that text must outlive the result. A name made only of
// slashes gives an empty view.
std::string_view UrlManager::trimLeadingSlashes(std::string_view name) {
    auto first = name.find_first_not_of('/');
    return first == std::string_view::npos ? std::string_view() : name.substr(first);
}

std::string UrlManager::GetPath(std::string_view path) {
    return serverRes ? std::string(path) : joined({FIX_FILE_PATH, path});
}

std::string UrlManager::getNewTime() {
    return joined({NAME_QUEST_MARK, std::to_string(engine::WallClock::localNow().ticks())});
}

// The address must not carry a query yet, since the time is appended behind a new "?". The same
// holds for md5QueryUrl.
std::string UrlManager::cacheBreakingUrl(std::string_view address) {
    return joined({address, getNewTime()});
}

std::string UrlManager::md5QueryUrl(std::string_view address, std::string_view md5) {
    return joined({address, "?md5=", md5});
}

// On Android, "root/MMOResources/Android/ui/a.png" with md5 "ab12" becomes
// "root/MMOResources/Android_All/ui/a.png_MD5ab12". The md5 follows the extension.
std::string UrlManager::md5NamedUrl(std::string_view address, std::string_view md5) {
    std::string url = joined({address, "_MD5", md5});
    engine::Strings::replaceAll(url, FIX_RESOURCE(), FIX_RESOURCE() + "_All");
    return url;
}

const std::string& UrlManager::serverRootPath() {
    return SceneData::serverRootPath;
}

void UrlManager::serverRootPath(std::string value) {
    SceneData::serverRootPath = std::move(value);
    // The server root contains this sub-path, so it is dropped and the next getUrl builds it anew.
    // References from earlier getUrl calls see that text change.
    roots().serverResourcesPath.clear();
    engine::Log::info("<color=#00FF00>资源服相对目录为:</color>" + SceneData::serverRootPath);
}

// The setting is joined straight to "api/", so it has to end in "/". The caller appends the
// character identifier.
std::string UrlManager::UPLOAD_HEAD_URL() {
    return GameConfigParams::getParam("api_ip") + "api/Imgmanage/_up?charid=";
}

std::string UrlManager::DOWNLOAD_HEAD_URL() {
    return GameConfigParams::getParam("api_ip") + "head_images/{0}.jpg";
}

std::optional<std::string_view> UrlManager::PlatformFolderForAssetBundles() {
    return GetPlatformFolderForAssetBundles(Application::platform(), Application::isEditor());
}

// The editor flag changes the answer for macOS only. The switch has no default, so a compiler that
// warns about unhandled enumerators points here when a platform is added.
std::optional<std::string_view> UrlManager::GetPlatformFolderForAssetBundles(
    engine::Platform platform, bool editor) {
    switch (platform) {
        case Platform::Android:
            return "Android";
        case Platform::IPhone:
            return "IOS";
        case Platform::Windows:
            return "Windows";
        case Platform::MacOS:
            if (editor) return std::nullopt;
            return "OSX";
    }
    return std::nullopt;
}

std::optional<std::string> UrlManager::LuaPath(std::string_view name) {
    auto path = engine::PathValidator::resolve(Application::dataFolder() / "GameAssets/Lua", name);
    if (!path) return std::nullopt;
    return path->generic_string();
}

// References handed out earlier stay valid but now read as empty text. The sub-path in SceneData
// and the string memo are left as they are.
void UrlManager::reset() {
    roots() = Roots();
    serverRes = false;
    loadWithOutWIFI = false;
}
