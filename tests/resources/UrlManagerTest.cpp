/*
 * Checks how resource names become addresses: which root (package, local storage or update server)
 * applies on a platform, how the version lists choose between copies, and the address strings
 * built from settings. The roots, lists, string memo and settings are process-wide state, so the
 * fixture resets them before and after each test and then installs one known layout. A test
 * changes an input, such as the platform, a list entry or the network kind, and reads back the
 * address or the copy code. Captured log lines show how often a root was built or which branch
 * ran.
 */
#include "resources/UrlManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/SceneData.h"
#include "engine/platform/Application.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/StringCache.h"
#include "support/FakeWallClock.h"
#include "support/LogCapture.h"

namespace {

using engine::Application;
using engine::NetworkReachability;
using engine::Platform;

// Tests that never call onPlatform run as an Android player, the state that Application::reset
// leaves behind, which is why their expected addresses contain "Android".
class UrlManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAll();
        Application::setPackageFolder("/pkg");
        Application::setStorageFolder("/store");
        // Editor roots are derived from this folder: two levels up gives /home/u for MMOResources,
        // one level up gives /home/u/proj for maps.
        Application::setDataFolder("/home/u/proj/Assets");
        GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, "http://up/");
        SceneData::serverRootPath = "ch1";
    }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        UrlManager::reset();
        FileVersionManager::reset();
        StringCache::reset();
        GameConfigParams::reset();
        SceneData::reset();
        Application::reset();
    }

    // UrlManager is reset last because it keeps the roots it has built; without that, the roots of
    // the previous platform would still be returned. The version lists and settings survive the
    // switch.
    static void onPlatform(Platform platform, bool editor) {
        Application::setPlatform(platform);
        Application::setEditor(editor);
        UrlManager::reset();
    }
    // Matches on a substring, so a test can pass just the start of a message or the part that
    // holds the interesting path.
    int logged(const std::string& part) const {
        return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(), [&](auto& line) {
            return line.find(part) != std::string::npos;
        }));
    }

    // gtest creates a new fixture object for each test, so the counts cover one test alone.
    LogCapture log;
};

AutoUpdateVo entry(const char* file, const char* md5, std::int64_t version) {
    AutoUpdateVo vo;
    vo.file = file;
    vo.md5 = md5;
    vo.version = version;
    return vo;
}

// Runs each platform through all four getters. The Windows player keeps its updates under the
// package folder, while the macOS player has no local root at all, so an empty string is expected
// there.
TEST_F(UrlManagerTest, RootsFollowThePlatform) {
    struct Case {
        Platform platform;
        bool editor;
        // When this is nullopt the folder name drops out of the paths but its separators stay,
        // giving "MMOResources//" for the package and "MMOResources/_Update/" for local storage.
        std::optional<std::string_view> folder;
        const char* package;
        const char* local;
        const char* server;
    };
    const Case cases[] = {
        {Platform::Android, false, "Android", "file:///pkg/MMOResources/Android/",
         "/store/MMOResources/Android/", "http://up/ch1/MMOResources/Android/"},
        {Platform::IPhone, false, "IOS", "file:///pkg/MMOResources/IOS/",
         "/store/MMOResources/IOS/", "http://up/ch1/MMOResources/IOS/"},
        {Platform::Windows, false, "Windows", "file:///pkg/MMOResources/Windows/", "/pkg/Update/",
         "http://up/ch1/MMOResources/Windows/"},
        {Platform::Windows, true, "Windows", "file:///home/u/MMOResources/Windows/",
         "/home/u/MMOResources/Windows_Update/", "http://up/ch1/MMOResources/Windows/"},
        {Platform::MacOS, false, "OSX", "file:///pkg/MMOResources/OSX/", "",
         "http://up/ch1/MMOResources/OSX/"},
        // The macOS editor has no platform folder.
        {Platform::MacOS, true, std::nullopt, "file:///home/u/MMOResources//",
         "/home/u/MMOResources/_Update/", "http://up/ch1/MMOResources//"},
    };
    for (const Case& c : cases) {
        onPlatform(c.platform, c.editor);
        std::string label = std::string(c.folder.value_or("none")) + (c.editor ? " editor" : "");
        EXPECT_EQ(UrlManager::PlatformFolderForAssetBundles(), c.folder) << label;
        EXPECT_EQ(UrlManager::GetInlayFilePath(), c.package) << label;
        EXPECT_EQ(UrlManager::GetInlayFilePath("a/b.txt"), std::string(c.package) + "a/b.txt")
            << label;
        EXPECT_EQ(UrlManager::ResourcesRootPath(), c.local) << label;
        EXPECT_EQ(UrlManager::getUrl(), c.server) << label;
    }
}

// Covers what is cached and what invalidates it: the package and local roots stay as first built,
// and the server root changes when the sub-path is written.
TEST_F(UrlManagerTest, RootsAreBuiltOnceAndOnlyTheServerRootIsRebuilt) {
    // Each getter is called twice so that a log count of 1 below proves the second call returned
    // the stored root.
    UrlManager::GetInlayFilePath();
    UrlManager::GetInlayFilePath();
    UrlManager::ResourcesRootPath();
    UrlManager::ResourcesRootPath();
    EXPECT_EQ(UrlManager::getUrl(), "http://up/ch1/MMOResources/Android/");
    EXPECT_EQ(logged("<color=#00FF00>包内资源路径设置为:</color>file:///pkg/"), 1);
    EXPECT_EQ(logged("<color=#00FF00>本地资源目录设置为:</color>/store/"), 1);
    EXPECT_EQ(logged("<color=#00FF00>服务端资源路径设置为:</color>http://up/ch1/"), 1);

    // A new host alone changes nothing; the next write of the sub-path rebuilds with both.
    Application::setStorageFolder("/elsewhere");
    GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, "http://other/");
    EXPECT_EQ(UrlManager::getUrl(), "http://up/ch1/MMOResources/Android/");
    UrlManager::serverRootPath("ch2");
    EXPECT_EQ(logged("<color=#00FF00>资源服相对目录为:</color>ch2"), 1);
    EXPECT_EQ(SceneData::serverRootPath, "ch2");
    EXPECT_EQ(UrlManager::getUrl(), "http://other/ch2/MMOResources/Android/");
    EXPECT_EQ(UrlManager::GetServerFilePath("x.bin"),
              "http://other/ch2/MMOResources/Android/x.bin");
    // The storage folder is "/elsewhere" by now, yet the local root keeps "/store" because writing
    // the sub-path leaves it alone.
    EXPECT_EQ(UrlManager::ResourcesRootPath(), "/store/MMOResources/Android/");
    GameConfigParams::setParam("plisthost", "dl.example/");
    EXPECT_EQ(UrlManager::GetPlistPath("/app.plist"),
              "http://dl.example/ch2" + UrlManager::FIX_RESOURCE() + "/app.plist");

    // Served from the server, the local root is the server root.
    UrlManager::serverRes = true;
    EXPECT_EQ(UrlManager::ResourcesRootPath(), "http://other/ch2/MMOResources/Android/");
}

// Two rules meet here. Between package and local, the package wins only with a strictly higher
// version: 5 against 4 picks it, 5 against 5 stays local. A background entry is compared by md5
// instead, so "m2" at version 0 still replaces "m1" at version 1, provided there is wifi or
// loadWithOutWIFI is set; otherwise the installed copy is used.
TEST_F(UrlManagerTest, TheCopyComesFromTheThreeLists) {
    struct Case {
        const char* label;
        std::optional<AutoUpdateVo> package;
        std::optional<AutoUpdateVo> local;
        std::optional<AutoUpdateVo> background;
        bool wifi;
        bool withoutWifi;
        std::int32_t copy;
    };
    const auto a = [](const char* md5, std::int64_t version) { return entry("a/f", md5, version); };
    const Case cases[] = {
        {"equal versions keep local", a("m", 5), a("m", 5), {}, true, false, UrlStruct::kLocal},
        {"older local copy", a("m", 5), a("m", 4), {}, true, false, UrlStruct::kPackage},
        {"newer local copy", a("m", 5), a("m", 6), {}, true, false, UrlStruct::kLocal},
        {"local changed, wifi", {}, a("m1", 1), a("m2", 0), true, false, UrlStruct::kServer},
        {"local changed, no wifi", {}, a("m1", 1), a("m2", 0), false, false, UrlStruct::kLocal},
        {"local changed, allowed", {}, a("m1", 1), a("m2", 0), false, true, UrlStruct::kServer},
        {"local same md5", {}, a("m1", 1), a("m1", 0), true, false, UrlStruct::kLocal},
        {"package changed, wifi", a("m1", 1), {}, a("m2", 0), true, false, UrlStruct::kServer},
        {"package changed, no wifi", a("m1", 1), {}, a("m2", 0), false, false, UrlStruct::kPackage},
        {"background only, wifi", {}, {}, a("m", 0), true, false, UrlStruct::kServer},
        {"background only, allowed", {}, {}, a("m", 0), false, true, UrlStruct::kServer},
    };
    for (const Case& c : cases) {
        // Lists and flags outlive an iteration, so each case clears the lists and sets both
        // network inputs again; a leftover entry would decide the next case.
        FileVersionManager::reset();
        if (c.package) FileVersionManager::addFileToInlayDic(*c.package);
        if (c.local) FileVersionManager::addFileToLocalDic(*c.local);
        if (c.background) FileVersionManager::modelUpdateListDic["a/f"] = *c.background;
        Application::setNetworkReachability(c.wifi ? NetworkReachability::ViaLocalAreaNetwork
                                                   : NetworkReachability::ViaCarrierDataNetwork);
        UrlManager::loadWithOutWIFI = c.withoutWifi;
        EXPECT_EQ(UrlManager::isNewestFileInInlay("a/f"), c.copy) << c.label;
    }
}

// An empty package list means nothing can be judged missing yet, so the answer is the package even
// though the background list has the name.
TEST_F(UrlManagerTest, AnUnlistedFileComesFromTheServerOnlyWhenItCanBeThere) {
    Application::setNetworkReachability(NetworkReachability::NotReachable);
    FileVersionManager::modelUpdateListDic["maps/s1/a.jpg"] = entry("maps/s1/a.jpg", "m", 0);
    EXPECT_EQ(UrlManager::isNewestFileInInlay("maps/s1/a.jpg"), UrlStruct::kPackage);
    EXPECT_EQ(logged("还没加载包内文件列表"), 1);

    // One unrelated entry is enough for the package list to count as loaded, which lets the same
    // name now be treated as missing.
    FileVersionManager::addFileToInlayDic(entry("other", "m", 1));
    struct Case {
        const char* name;
        const char* updateServer;
        std::int32_t copy;
    };
    // The server is chosen only for a name with a folder, outside the login, logo and loading
    // pictures, and with an update server other than "none". The network is still unreachable, so
    // with no installed copy the connection kind does not hold the server back.
    for (const Case& c : {
             Case{"maps/s1/a.jpg", "http://up/", UrlStruct::kServer},
             Case{"ui/gamelogin/bg.png", "http://up/", UrlStruct::kPackage},
             Case{"ui/vem_logo.png", "http://up/", UrlStruct::kPackage},
             Case{"ui/loading1.jpg", "http://up/", UrlStruct::kPackage},
             Case{"ui/login_bg.jpg", "http://up/", UrlStruct::kPackage},
             Case{"noslash.txt", "http://up/", UrlStruct::kPackage},
             Case{"maps/s1/a.jpg", "none", UrlStruct::kPackage},
         }) {
        GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, c.updateServer);
        EXPECT_EQ(UrlManager::isNewestFileInInlay(c.name), c.copy)
            << c.name << " " << c.updateServer;
    }
    // The same name is asked for again with the server set to "none"; the count stays at 1 because
    // that call ends at the package without this message.
    EXPECT_EQ(logged("缺失资源，直接从网络读取:maps/s1/a.jpg"), 1);
}

TEST_F(UrlManagerTest, ResolutionNamesTheChosenRootAndFollowsTheLists) {
    FileVersionManager::addFileToInlayDic(entry("a/b", "m1", 5));
    // Leading slashes are stripped before the lookup, so "//a/b", "/a/b" and "a/b" share one list
    // entry.
    UrlStruct package = UrlManager::GetRealResourcesRootPath("//a/b", false);
    EXPECT_EQ(package.rsUrl, "file:///pkg/MMOResources/Android/a/b");
    EXPECT_EQ(package.type, UrlStruct::kPackage);

    // A download lands: the same name now resolves to the local copy.
    FileVersionManager::addFileToLocalDic(entry("a/b", "m2", 6));
    UrlStruct local = UrlManager::GetRealResourcesRootPath("/a/b", false);
    EXPECT_EQ(local.rsUrl, "file:///store/MMOResources/Android/a/b");
    EXPECT_EQ(local.type, UrlStruct::kLocal);
    EXPECT_EQ(logged("使用本地路径:a/b"), 1);
    // The text is served from the memo the second time.
    EXPECT_EQ(UrlManager::GetRealResourcesRootPath("a/b", false).rsUrl.data(), local.rsUrl.data());

    UrlManager::serverRes = true;
    UrlStruct server = UrlManager::GetRealResourcesRootPath("a/b", false);
    EXPECT_EQ(server.rsUrl, "http://up/ch1/MMOResources/Android/a/b");
    // The type still reports the copy chosen from the lists; serverRes only swaps the root that is
    // put in front of the name.
    EXPECT_EQ(server.type, UrlStruct::kLocal);
    EXPECT_EQ(logged("使用服务端路径:a/b"), 1);
    UrlManager::serverRootPath("ch9");
    // The memo must not outlive a server root change, or this would still return the "ch1"
    // address.
    EXPECT_EQ(UrlManager::GetRealResourcesRootPath("a/b", false).rsUrl,
              "http://up/ch9/MMOResources/Android/a/b");
    UrlManager::serverRes = false;

    // A name made only of slashes is empty once stripped. With no name to look up, the second
    // argument picks the root: true for the package, false for local.
    UrlStruct inlayRoot = UrlManager::GetRealResourcesRootPath("///", true);
    EXPECT_EQ(inlayRoot.rsUrl, "file:///pkg/MMOResources/Android/");
    EXPECT_EQ(inlayRoot.type, UrlStruct::kPackage);
    UrlStruct localRoot = UrlManager::GetRealResourcesRootPath("", false);
    EXPECT_EQ(localRoot.rsUrl, "file:///store/MMOResources/Android/");
    EXPECT_EQ(localRoot.type, UrlStruct::kLocal);
}

TEST_F(UrlManagerTest, TheDesktopEditorReadsMapsBesideItsProject) {
    onPlatform(Platform::Windows, true);
    // The local entry shows that the editor's map rule wins over the lists: the result is typed as
    // package although a local copy is listed.
    FileVersionManager::addFileToLocalDic(entry("maps/s1/a.jpg", "m", 1));
    UrlStruct map = UrlManager::GetRealResourcesRootPath("maps/s1/a.jpg", false);
    EXPECT_EQ(map.rsUrl, "file:///home/u/proj/maps/s1/a.jpg");
    EXPECT_EQ(map.type, UrlStruct::kPackage);
    // Outside the editor the same name is an ordinary file.
    onPlatform(Platform::Windows, false);
    EXPECT_EQ(UrlManager::GetRealResourcesRootPath("maps/s1/a.jpg", false).rsUrl,
              "file:///pkg/Update/maps/s1/a.jpg");
}

TEST_F(UrlManagerTest, ServerAddressForms) {
    FakeWallClock clock(FakeWallClock::Zone::Utc8, engine::DateTime::make(2024, 1, 2, 3, 4, 5));
    // The clock is set to 03:04:05 UTC in a UTC+8 zone, so the query carries the ticks of local
    // time, 11:04:05.
    std::string ticks = std::to_string(engine::DateTime::make(2024, 1, 2, 11, 4, 5).ticks());
    EXPECT_EQ(UrlManager::getNewTime(), "?" + ticks);
    EXPECT_EQ(UrlManager::cacheBreakingUrl("http://up/v.bytes"), "http://up/v.bytes?" + ticks);
    EXPECT_EQ(UrlManager::md5QueryUrl("http://up/a.png", "abc"), "http://up/a.png?md5=abc");

    std::string address = UrlManager::GetServerFilePath("maps/s1/a.jpg");
    // Two edits are made to the address: the platform folder gains "_All", and "_MD5" plus the
    // hash goes after the file extension.
    EXPECT_EQ(UrlManager::md5NamedUrl(address, "m"),
              "http://up/ch1/MMOResources/Android_All/maps/s1/a.jpg_MD5m");
}

TEST_F(UrlManagerTest, RelativeNamesAndSettingsAddresses) {
    GameConfigParams::setParam("api_ip", "http://api/");
    EXPECT_EQ(UrlManager::UPLOAD_HEAD_URL(), "http://api/api/Imgmanage/_up?charid=");
    // The "{0}" is returned unfilled, for the caller to replace.
    EXPECT_EQ(UrlManager::DOWNLOAD_HEAD_URL(), "http://api/head_images/{0}.jpg");
    EXPECT_EQ(UrlManager::GetConfigPath("config.bin"), "configs/config.bin");
    EXPECT_EQ(UrlManager::GetMapPath("s1", "a.mpt"), "maps/s1/a.mpt");
    EXPECT_EQ(UrlManager::ModelPath("hero", "fbx"), "fbx/hero");
    EXPECT_EQ(UrlManager::GetPath("/x/y"), "file:///x/y");
    UrlManager::serverRes = true;
    EXPECT_EQ(UrlManager::GetPath("http://up/y"), "http://up/y");

    EXPECT_EQ(UrlManager::ModuleAtlasPath("common", "btn"), "atlas/common?btn");
    // The memo keeps the first caller's type.
    EXPECT_EQ(UrlManager::ModuleAtlasPath("common", "btn", "other"), "atlas/common?btn");
    // The memo is keyed by module and name without the type, so "other" takes effect only for a
    // pair not seen before.
    EXPECT_EQ(UrlManager::ModuleAtlasPath("common", "tab", "other"), "other/common?tab");
}

TEST_F(UrlManagerTest, ScriptNamesStayInTheScriptFolder) {
    EXPECT_EQ(UrlManager::LuaPath("ui/main.lua"), "/home/u/proj/Assets/GameAssets/Lua/ui/main.lua");
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL; as a plain C string "a\0b.lua" would shrink to "a" and
    // the case would test a different name.
    for (std::string name : {"../secret.lua"s, "/etc/passwd"s, "a\0b.lua"s, "C:/x.lua"s,
                             "ui//main.lua"s, "ui\\..\\..\\x.lua"s, ""s}) {
        EXPECT_EQ(UrlManager::LuaPath(name), std::nullopt) << name;
    }
    // One error for each of the seven refused names, which also shows that the valid name above
    // logged none.
    EXPECT_EQ(log.errors.size(), 7u);
}

}  // namespace
