/*
 * Runs the boot step CodeUpdate against a temporary package and a loopback server, from the
 * parsing of the channel line to the loading of the game module. Each test prepares files and
 * server behaviour, calls start and then steps frames until the hand-over, a status text or a log
 * line appears. Three fixtures build on each other: path parsing alone, the first scene with a
 * server, and a package with a real module. Game time moves only through the frames, while waiting
 * is bounded by real time, so timeouts can be crossed in one step.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "app/BootFixture.h"
#include "app/CodeUpdate.h"
#include "app/GameModule.h"
#include "app/SDKLogoDLL.h"
#include "core/StringUtil.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/LogCapture.h"

namespace {

// The channel and the text are the input; the other fields are what GetResPath must leave behind,
// with an empty string where the line gives no value.
struct PathCase {
    const char* name;
    const char* channel;
    const char* text;
    const char* serverRoot;
    bool packageAll;
    const char* md5fn;
    const char* k;
};

class ResPathTest : public BootTest {};

TEST_F(ResPathTest, OnlyTheFirstLineOfTheChannelApplies) {
    // In the first row "x" becomes the root "/x", the third field "1" sets the whole-package flag,
    // the fifth becomes md5fn, and the sixth is split at ";" into settings, which gives k the
    // value "v". Lines with fewer fields leave the rest unset.
    const std::vector<PathCase> cases = {
        {"all fields", "abc", "abc,x,1,?,1,openlog=none;k=v", "/x", true, "1", "v"},
        {"other channel", "abd", "abc,x,1,?,1,openlog=none;k=v", "", false, "", ""},
        {"two fields", "abc", "abc,dir", "/dir", false, "", ""},
        {"one field", "abc", "abc", "", false, "", ""},
        {"empty sub-path", "abc", "abc,,1", "", true, "", ""},
        {"first matching line", "abc", "zz,q\nabc,first,1\nabc,second,0", "/first", true, "", ""},
        // A CRLF file: the carriage return is no part of the last field.
        {"crlf three fields", "abc", "abc,dir,1\r\nother,x\r\n", "/dir", true, "", ""},
        {"crlf six fields", "abc", "abc,x,0,?,1,k=v\r\n", "/x", false, "1", "v"},
    };
    for (const auto& c : cases) {
        // Needed for every row, since a root path that is already known is kept and would hide the
        // next row's result. The channel is set after it because the reset covers SceneData too.
        resetBoot();
        SceneData::_channelID = c.channel;
        CodeUpdate::GetResPath(c.text);
        EXPECT_EQ(UrlManager::serverRootPath(), c.serverRoot) << c.name;
        EXPECT_EQ(SceneData::isPackageAll, c.packageAll) << c.name;
        EXPECT_EQ(GameConfigParams::getParam("md5fn"), c.md5fn) << c.name;
        EXPECT_EQ(GameConfigParams::getParam("k"), c.k) << c.name;
    }
}

TEST_F(ResPathTest, AnOpenlogItemAppliesTheLogSettingAndAKnownSubPathStays) {
    SceneData::_channelID = "abc";
    UrlManager::serverRootPath("/kept");
    // Starts as true so that the change to false can only come from the openlog item.
    RemoteLogSender::IsLogToFile = true;
    CodeUpdate::GetResPath("abc,x,1,?,1,openlog=none;k=v");
    EXPECT_EQ(UrlManager::serverRootPath(), "/kept");
    EXPECT_FALSE(RemoteLogSender::IsLogToFile);
    EXPECT_EQ(GameConfigParams::getParam("openlog"), "none");
}

// The first scene's objects with the launch configuration in the package.
class CodeUpdateTest : public BootTest {
  protected:
    void SetUp() override {
        BootTest::SetUp();
        server = std::make_unique<testsupport::TestHttpServer>(temp / "srv");
    }
    // The server goes before the base class resets the engine and the boot state.
    void TearDown() override {
        server.reset();
        BootTest::TearDown();
    }
    void launchConfig(const std::string& lines) { write(temp / "pkg/GameConfig", lines); }
    // The extra lines follow the server's line in the same file, so each must end with its own
    // newline.
    void withServer(const std::string& lines = "") {
        std::string address = server->baseUrl();
        address.pop_back();
        launchConfig("updateserver," + address + "\n" + lines);
    }
    // Builds the label before adding CodeUpdate, so the text is there when the boot step starts.
    // The scene owns the component behind status; the pointer is valid only until the scene is
    // reset, and each start sets it anew.
    CodeUpdate* start() {
        auto* root = engine::GameObject::create("UIRoot");
        engine::RectTransform::of(root);
        auto* label = engine::GameObject::create("Text");
        label->transform()->setParent(root->transform(), false);
        status = label->addComponent<engine::Text>();
        auto* object = engine::GameObject::create("codeUpdate");
        return object->addComponent<CodeUpdate>();
    }
    // The hand-over shows as an SDKLogoDLL component on the same object, so this is false before
    // it and also when the object is gone.
    bool handedOver() const {
        auto* object = engine::GameObject::find("codeUpdate");
        return object && object->getComponent<SDKLogoDLL>();
    }
    std::size_t requestsOf(const std::string& path) const {
        std::size_t count = 0;
        for (const auto& request : server->requests()) count += request.path == path;
        return count;
    }
    static constexpr const char* kPathFile = "/MMOResources/Android/res_path.txt";

    std::unique_ptr<testsupport::TestHttpServer> server;
    engine::Text* status = nullptr;
};

TEST_F(CodeUpdateTest, LaunchSettingsAreAppliedBeforeTheFetch) {
    struct Case {
        const char* packageall;
        bool whole;
    };
    // The setting is compared by exact case: "true" turns the flag on, "TRUE" does not.
    for (const Case& c : {Case{"true", true}, Case{"TRUE", false}}) {
        resetBoot();
        // Has to follow resetBoot, which sets it back to true.
        CodeUpdate::desktopBuild = false;
        // With "none" as the server there is nothing to fetch, so a single frame is enough to
        // reach the hand-over.
        launchConfig("updateserver,none\nmarket,m7\nopenlog,none\nstringseed,Zq9w\npackageall," +
                     std::string(c.packageall) + "\n");
        RemoteLogSender::IsLogToFile = true;
        start();
        frame();
        EXPECT_EQ(GameConfigParams::getParam("codeversion"), "6");
        EXPECT_EQ(SceneData::_channelID, "m7");
        EXPECT_FALSE(RemoteLogSender::IsLogToFile);
        EXPECT_EQ(SceneData::isPackageAll, c.whole) << c.packageall;
        EXPECT_EQ(StringUtil::RandomSeed(), "Zq9w");
        EXPECT_TRUE(handedOver());
        engine::SceneManager::reset();
    }
}

TEST_F(CodeUpdateTest, APathFileThatNeverComesStopsOnTheStatusTextInTheEditionsLanguage) {
    struct Case {
        const char* lang;
        const char* text;
    };
    for (const Case& c : {Case{"cn", CodeUpdate::kFailureCn}, Case{"ru", CodeUpdate::kFailureRu}}) {
        resetBoot();
        // The server outlives the pass, and without this the second language would count 12
        // requests instead of 6.
        server->clearRequests();
        CodeUpdate::desktopBuild = false;
        withServer(std::string("lang,") + c.lang + "\n");
        server->setBehaviour(kPathFile, testsupport::TestHttpServer::Behaviour::fail(404));
        start();
        // Three plain downloads, then three HTTP requests.
        ASSERT_TRUE(runUntil([&] { return status->text() == c.text; })) << c.lang;
        EXPECT_EQ(requestsOf(kPathFile), 6u) << c.lang;
        EXPECT_TRUE(logged("未加载到资源配置文件：")) << c.lang;
        // Thirty more seconds of game time show that the failure is final and no later retry is
        // pending.
        for (int i = 0; i < 30; ++i) frame(1);
        EXPECT_EQ(requestsOf(kPathFile), 6u) << c.lang;
        EXPECT_FALSE(handedOver());
        engine::SceneManager::reset();
    }
}

// Compared with the 404 case, where three plain downloads are followed by three HTTP requests, a
// timeout leads to five, so 3 + 5 = 8 requests in all.
TEST_F(CodeUpdateTest, PlainDownloadsThatTimeOutLeaveFiveHttpAttempts) {
    CodeUpdate::desktopBuild = false;
    withServer();
    server->setBehaviour(kPathFile, testsupport::TestHttpServer::Behaviour::delay(1500));
    start();
    for (std::size_t sent = 1; sent <= 3; ++sent) {
        // A frame length of 0 holds the game clock still while the request travels, so the
        // download can't time out before the server has seen it. The 6.1 seconds that follow then
        // pass its limit in one step.
        ASSERT_TRUE(runUntil([&] { return requestsOf(kPathFile) == sent; }, 20, 0)) << sent;
        frame(6.1);
    }
    server->setBehaviour(kPathFile, testsupport::TestHttpServer::Behaviour::fail(500));
    ASSERT_TRUE(runUntil([&] { return status->text() == CodeUpdate::kFailureCn; }));
    EXPECT_EQ(requestsOf(kPathFile), 3u + 5u);
}

// The first line belongs to another channel and must be skipped. The one request counted at the
// end shows that a successful plain download is not followed by the HTTP attempts.
TEST_F(CodeUpdateTest, ATakenPathFileAppliesTheChannelLineAndHandsOver) {
    CodeUpdate::desktopBuild = false;
    withServer("market,abc\n");
    write(temp / "srv/MMOResources/Android/res_path.txt", "other,y\r\nabc,x,1,?,1,k=v\r\n");
    auto* update = start();
    ASSERT_TRUE(runUntil([&] { return handedOver(); }));
    EXPECT_EQ(UrlManager::serverRootPath(), "/x");
    EXPECT_TRUE(SceneData::isPackageAll);
    EXPECT_EQ(GameConfigParams::getParam("md5fn"), "1");
    EXPECT_EQ(update->LocalServer, 10);
    EXPECT_EQ(requestsOf(kPathFile), 1u);
}

// The desktop module check on a package that holds the built game module.
class ModuleCheckTest : public CodeUpdateTest {
  protected:
    // The MD5 is taken over the compressed bytes, as they lie in the package. The version file
    // carries it on its second line, followed by a dot and the module version, here 1.
    void SetUp() override {
        CodeUpdateTest::SetUp();
        module = packedModule();
        // packedModule returns nothing when the built library can't be read; failing here keeps
        // the tests from running on an empty module.
        ASSERT_FALSE(module.empty());
        md5 = engine::Md5::hex(module);
        write(temp / "pkg/MMOResources/Android/gamecode", module);
        write(temp / "pkg/version", "1.0.3.25\n" + md5 + ".1\n");
        write(temp / "pkg/info", "built 1");
        write(temp / "srv/MMOResources/Android/res_path.txt", "x,y");
    }
    std::filesystem::path local(const std::string& name) const {
        return temp / "files/MMOResources/Android" / name;
    }
    // Uses the layout of the package's version file, so a test can change the MD5 and the module
    // version separately.
    void serverVersion(const std::string& moduleMd5, int version) {
        write(temp / "srv/MMOResources/Android/version.bytes",
              "1.0.3.25\n" + moduleMd5 + "." + std::to_string(version) + "\n");
    }
    // Looks for a class as well, so a module that was opened but lacks the game's loader does not
    // count.
    bool loaded() const {
        auto* gameModule = GameModule::loaded();
        return gameModule && gameModule->findClass("GameLoader");
    }

    engine::Bytes module;
    std::string md5;
};

TEST_F(ModuleCheckTest, TheVerifiedPackageCopyLoadsAndHandsOver) {
    withServer();
    serverVersion(md5, 1);
    start();
    ASSERT_TRUE(runUntil([&] { return handedOver(); }));
    EXPECT_TRUE(loaded());
    EXPECT_EQ(GameConfigParams::getParam("dllversion"), "1");
    EXPECT_EQ(GameConfigParams::getParam("packversion"), "1.0.3");
    EXPECT_EQ(engine::FileSystem::readAllText(local("dllversion.bytes")).value_or(""), md5 + ".1");
    EXPECT_EQ(engine::FileSystem::readAllText(local("info.bytes")).value_or(""), "built 1");
}

TEST_F(ModuleCheckTest, ANewerLocalCopyThatFailsItsMd5IsRefusedForThePackageCopy) {
    withServer();
    const std::string named = std::string(32, 'a');
    // Server and local file agree on version 2 and on the same made-up MD5, so only the check of
    // the content can refuse the copy. The content is valid compressed data, which leaves the MD5
    // as the reason, and the package's version 1 is loaded.
    serverVersion(named, 2);
    write(local("dllversion.bytes"), named + ".2");
    write(local("gamecode"), *engine::Zlib::deflate(engine::asBytes("not the module")));
    start();
    ASSERT_TRUE(runUntil([&] { return handedOver(); }));
    EXPECT_TRUE(logged("程序模块MD5不符"));
    EXPECT_TRUE(loaded());
    EXPECT_EQ(GameConfigParams::getParam("dllversion"), "1");
}

// The module and its MD5 are those of the package, so the higher version number alone causes the
// download. The stored file must equal the compressed bytes as they were sent.
TEST_F(ModuleCheckTest, ANewerServerModuleIsDownloadedStoredAndLoaded) {
    withServer();
    serverVersion(md5, 2);
    write(temp / "srv/MMOResources/Android/gamecode", module);
    start();
    ASSERT_TRUE(runUntil([&] { return handedOver(); }));
    EXPECT_TRUE(loaded());
    EXPECT_EQ(engine::FileSystem::readAllBytes(local("gamecode")).value_or(engine::Bytes{}),
              module);
    EXPECT_EQ(engine::FileSystem::readAllText(local("dllversion.bytes")).value_or(""), md5 + ".2");
    EXPECT_EQ(GameConfigParams::getParam("dllversion"), "2");
    EXPECT_EQ(requestsOf("/MMOResources/Android/gamecode"), 1u);
}

TEST_F(ModuleCheckTest, AServerModuleLoadPastItsPatienceIsAskedAgainThenTheCheckRestarts) {
    withServer();
    serverVersion(md5, 1);
    // The package copy fails its MD5, so the module comes from the server, which stalls.
    write(temp / "pkg/version", "1.0.3.25\n" + std::string(32, 'b') + ".1\n");
    write(temp / "srv/MMOResources/Android/gamecode", module);
    constexpr const char* kModule = "/MMOResources/Android/gamecode";
    server->setBehaviour(kModule, testsupport::TestHttpServer::Behaviour::stallAt(1));
    // Created before start so that no line is missed; the lambda holds a reference to it and
    // compares whole lines.
    LogCapture log;
    const auto restarted = [&log] {
        return std::find(log.lines.begin(), log.lines.end(), "重新运行Dll版本检查流程") !=
               log.lines.end();
    };
    start();
    constexpr std::size_t kAttempts = 5;
    // The check's own pauses run on game time; then the clock stands while a request is awaited.
    ASSERT_TRUE(runUntil([&] { return requestsOf(kModule) == 1; }));
    // Each pass moves the clock by 59 + 2 = 61 seconds against a limit of 60: the first step must
    // not cause another request, the second ends the load. After passes one to four a new request
    // follows, after the fifth the restart.
    for (std::size_t sent = 1; sent <= kAttempts; ++sent) {
        ASSERT_TRUE(runUntil([&] { return requestsOf(kModule) == sent; }, 20, 0)) << sent;
        EXPECT_DOUBLE_EQ(
            engine::GameObject::find("codeUpdate")->getComponent<CodeUpdate>()->DLL_TIMEOUT, 60);
        EXPECT_FALSE(restarted()) << sent;
        // Within its patience the load stays; past it, it is abandoned.
        frame(59);
        EXPECT_EQ(requestsOf(kModule), sent);
        frame(2);
    }
    // The clock stands still here, so the restart is logged before a second version request is
    // made; that one follows once game time moves again.
    ASSERT_TRUE(runUntil(restarted, 20, 0));
    EXPECT_EQ(requestsOf("/MMOResources/Android/version.bytes"), 1u);
    ASSERT_TRUE(runUntil([&] { return requestsOf("/MMOResources/Android/version.bytes") == 2; }))
        << "the whole check runs again";
    EXPECT_FALSE(handedOver());
}

}  // namespace
