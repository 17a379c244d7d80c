#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Application.h"
#include "resources/UrlStruct.h"

// The three roots of resources (installed package, local storage, update server), the choice of
// the copy of each file, relative names and the address forms of the update server. Roots are
// computed on first use and kept; only a write of serverRootPath rebuilds the server root.
// Main thread only.
class UrlManager {
  public:
    static constexpr std::string_view FIX_AUDIO = "audio";
    static constexpr std::string_view FIX_CONFIGS = "configs";
    static constexpr std::string_view FIX_FILE_PATH = "file://";
    static constexpr std::string_view FIX_HTTP = "http://";
    static constexpr std::string_view FIX_IMAGES = "images";
    static constexpr std::string_view FIX_MAPS = "maps";
    static constexpr std::string_view FIX_SLANT = "/";
    static constexpr std::string_view NAME_QUEST_MARK = "?";

    // "/MMOResources/" followed by the running platform's folder, when it has one.
    static const std::string& FIX_RESOURCE();

    // Every resource, and the local root itself, comes from the server root (set by scripts).
    static inline bool serverRes = false;
    // Background files may be fetched without Wi-Fi.
    static inline bool loadWithOutWIFI = false;

    static std::string GetAudioPath(std::string_view id);
    static std::string GetImagesPath(std::string_view path);
    static std::string GetConfigPath(std::string_view path);
    static std::string GetMapPath(std::string_view folder, std::string_view fileName);
    static std::string ModelPath(std::string_view name, std::string_view type);
    // type + "/" + atlas + "?" + sprite, memoised by atlas and sprite: the first type stays.
    static const std::string& ModuleAtlasPath(std::string_view atlasName,
                                              std::string_view spriteName,
                                              std::string_view type = "atlas");

    // The package root, followed by path when one is given.
    static std::string GetInlayFilePath(std::string_view path = {});
    // The local root ("" on a platform that has none).
    static const std::string& ResourcesRootPath();
    // The server root.
    static const std::string& getUrl();
    static std::string GetServerFilePath(std::string_view path);
    // "http://" + the host of the launch setting "plisthost" + serverRootPath + FIX_RESOURCE +
    // path: the address of an installer manifest.
    static std::string GetPlistPath(std::string_view path);
    // The desktop project's resource folder.
    static const std::string& getLocalResourcePath();
    // Root of map files in the desktop editor.
    static const std::string& EditorMapPath();

    // Which copy of a relative name (no leading '/') to use: UrlStruct::kPackage, kLocal or
    // kServer, from the three file lists.
    static std::int32_t isNewestFileInInlay(std::string_view url);
    static UrlStruct GetRealResourcesRootPath(std::string_view fileName, bool isInlayPath);
    // A resource name without its leading '/' characters: the key of every table.
    static std::string_view trimLeadingSlashes(std::string_view name);

    static std::string GetPath(std::string_view path);
    // "?" and the local time in ticks of 100 ns since the year 1: a cache breaker.
    static std::string getNewTime();

    // Address forms of the update server.
    static std::string cacheBreakingUrl(std::string_view address);
    static std::string md5QueryUrl(std::string_view address, std::string_view md5);
    // The md5-named copy, which lies in the resource folder + "_All".
    static std::string md5NamedUrl(std::string_view address, std::string_view md5);

    // The update server's per-channel sub-path (kept in SceneData).
    static const std::string& serverRootPath();
    static void serverRootPath(std::string value);

    static std::string UPLOAD_HEAD_URL();
    // The character identifier goes into {0}.
    static std::string DOWNLOAD_HEAD_URL();

    // "Android", "IOS", "Windows", "OSX", or none (the macOS editor).
    static std::optional<std::string_view> PlatformFolderForAssetBundles();
    static std::optional<std::string_view> GetPlatformFolderForAssetBundles(
        engine::Platform platform, bool editor);

    // A script file of the data folder's "GameAssets/Lua"; none for a name that would leave it.
    static std::optional<std::string> LuaPath(std::string_view name);

    // Every cached root and setting back to the start (tests).
    static void reset();
};
