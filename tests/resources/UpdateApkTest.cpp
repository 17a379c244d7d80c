/*
 * Runs the update scene against a local test server and checks the step that compares program
 * versions: it passes on, or gets the installer, records the version, opens the file and quits. A
 * test sets up the server and local files, calls start, which writes the versions and opens the
 * scene, and then runs frames until an outcome shows. The opened addresses, progress text, saved
 * file and recorded version tell which way it went.
 */
#include "resources/UpdateApk.h"

#include <gtest/gtest.h>

#include "engine/codec/Md5.h"
#include "engine/scene/SceneManager.h"
#include "resources/FileVersionManager.h"
#include "resources/UpdateSceneFixture.h"

namespace {

using Behaviour = testsupport::TestHttpServer::Behaviour;
using updatescene::UpdateSceneTest;
using Util = QOR_AutoUpdateUtil;

// 24 bytes of plain text; the tests compare them, their size and their md5, so the file need not
// be a real installer.
const std::string kInstaller = "installer-bytes-of-1.1.0";
const std::string kInstallerPath = "/ch1/bin/android/Tervane_1_1_0.apk";

class InstallerTest : public UpdateSceneTest {
  protected:
    void SetUp() override {
        UpdateSceneTest::SetUp();
        // The leading slash is cut off because joining a filesystem path with an absolute one
        // would discard the "srv" folder.
        text(temp / "srv" / kInstallerPath.substr(1), kInstaller);
        openUrlRecorder();
    }
    void openUrlRecorder() {
        engine::Application::setOpenUrlHandler([this](const std::string& url) {
            opened.push_back(url);
            // Notes whether quitting had been requested at the moment of opening, which cannot be
            // told once the run is over.
            quitWhenOpened = engine::Application::isQuitRequested();
            return true;
        });
    }
    // A fresh start of the client on the same folders.
    void nextRun() {
        // The old scene and loading screen must be gone before the static state is reset, or they
        // could go on working with the new state. The files on disk stay; a test that wants none
        // removes the folder itself.
        if (auto* scene = engine::GameObject::find("AutoUpdate"))
            engine::Object::destroyImmediate(scene);
        if (auto* screen = LoadingScreen::getInstance()) screen->dispose();
        frame();
        resetUpdater();
        // Set after resetUpdater, so that the reset cannot clear it.
        GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, server.baseUrl());
        // This also clears a quit request from the previous run. The storage folder and the open
        // handler are therefore set again after it.
        engine::Application::reset();
        engine::Application::setStorageFolder(temp / "files");
        openUrlRecorder();
        opened.clear();
        server.clearRequests();
    }
    // The package's update list is empty: only the versions matter here.
    void start(std::string_view package, std::string_view onServer,
               std::string_view programmeVersion) {
        versions(package, onServer);
        text(packageDir() / "update_config.txt", "\n");
        // With an empty text no version file is written, so whatever is on disk stays.
        if (!programmeVersion.empty()) text(programmeFile(), programmeVersion);
        startScene();
    }
    std::filesystem::path programmeFile() const { return localDir() / "ProgrammeVersion.txt"; }
    std::filesystem::path savedInstaller() const { return localDir() / "Tervane_1_1_0.apk"; }
    // True at the first sign of an outcome: passed on, quit, opened, a box, or a progress text
    // with the red colour tag that marks an error.
    bool finished() {
        return handedOver() || engine::Application::isQuitRequested() || !opened.empty() ||
               dialog() != nullptr || progressText().find("[ff0000]") != std::string::npos;
    }
    bool runToEnd() {
        return runUntil([this] { return finished(); });
    }
    int installerRequests() const { return serverRequestsFor("Tervane_1_1_0.apk"); }
    // Compared as text with what the updater opens and shows, so the double slash has to stay.
    std::string installerAddress() const {
        return (localDir().string() + "/") + "/Tervane_1_1_0.apk";
    }

    // Starts as true so that the check for false can pass just when the handler really ran.
    bool quitWhenOpened = true;
};

TEST_F(InstallerTest, ProgramVersionsDecideBetweenPassingOnAndDownloading) {
    // "programme" is the recorded version before the run and "recorded" the content of the same
    // file after it.
    struct Case {
        const char* package;
        const char* server;
        const char* programme;
        bool download;
        const char* recorded;
    };
    // The first two numbers make the program version: 1.0.9 and 1.0.10 both give 1000, and 1.1.0
    // gives 1001. A download needs a server version above both the package's and the recorded one,
    // as in the second case, where 1001 stands against 1000 and 0.
    const Case cases[] = {
        // Server 1.0 is not newer than the package: the package's version is recorded.
        {"1.0.9.100", "1.0.10.120", "0", false, "1000"},
        {"1.0.9.100", "1.1.0.120", "0", true, "1001"},
        // A recorded version above the server's: no update.
        {"1.0.9.100", "1.1.0.120", "1005", false, "1005"},
        // A package as new as the server's program.
        {"1.1.0.100", "1.1.0.120", "1001", false, "1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " / " + c.programme);
        nextRun();
        // Removes the installer and version file of the previous case, which would change the
        // decision. It has to come before start, which writes the new version file.
        std::filesystem::remove_all(temp / "files");
        start(c.package, c.server, c.programme);
        ASSERT_TRUE(runToEnd());
        // runToEnd also stops at a box or an error text, so a download case waits for the opened
        // address itself.
        if (c.download) ASSERT_TRUE(runUntil([this] { return !opened.empty(); }));
        EXPECT_EQ(installerRequests(), c.download ? 1 : 0);
        EXPECT_EQ(handedOver(), !c.download);
        EXPECT_EQ(read(programmeFile()), c.recorded);
        EXPECT_EQ(engine::Application::isQuitRequested(), c.download);
        if (c.download) {
            EXPECT_EQ(read(savedInstaller()), kInstaller);
            EXPECT_EQ(opened, std::vector<std::string>{installerAddress()});
            // Handed over while the application still ran.
            EXPECT_FALSE(quitWhenOpened);
        }
    }
}

TEST_F(InstallerTest, TheNextStartInstallsTheSavedFileWhenItIsWhole) {
    struct Case {
        const char* name;
        // An empty string is a saved file of no bytes, unlike none, where there is no file.
        std::optional<std::string> saved;  // none: no saved installer
        // The md5 a file list gives for the installer, when it gives one.
        std::optional<std::string> listedMd5;
        bool fromServer;
        bool installed;
    };
    // Without a listed md5 a saved file is taken if it is not empty. The "damaged" text is as long
    // as the right one, so the md5 alone can tell them apart. A missing file is downloaded again.
    const Case cases[] = {
        {"saved", kInstaller, std::nullopt, false, true},
        {"gone", std::nullopt, std::nullopt, true, true},
        {"empty", "", std::nullopt, false, false},
        {"listed", kInstaller, engine::Md5::hex(engine::asBytes(kInstaller)), false, true},
        {"damaged", "installer-bytes-of-1.1.X", engine::Md5::hex(engine::asBytes(kInstaller)),
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nextRun();
        // Drops the md5 entry of the previous case, which would otherwise still be checked against
        // this one's file.
        FileVersionManager::reset();
        std::filesystem::remove_all(temp / "files");
        if (c.saved) text(savedInstaller(), *c.saved);
        if (c.listedMd5) {
            AutoUpdateVo vo;
            vo.file = "Tervane_1_1_0.apk";
            vo.md5 = *c.listedMd5;
            vo.size = static_cast<std::int32_t>(kInstaller.size());
            FileVersionManager::addFileToLocalDic(vo);
        }
        // The recorded 1001 equals the server's version while the package is at 1000: the
        // installer was fetched earlier but not yet installed.
        start("1.0.9.100", "1.1.0.120", "1001");
        ASSERT_TRUE(runToEnd());
        // The result is left unchecked here because the expectations below report a miss.
        if (c.fromServer) runUntil([this] { return !opened.empty(); });
        EXPECT_EQ(installerRequests(), c.fromServer ? 1 : 0);
        EXPECT_EQ(!opened.empty(), c.installed);
        EXPECT_EQ(engine::Application::isQuitRequested(), c.installed);
        if (!c.installed) {
            EXPECT_EQ(progressText(), QOR_Language::getValue(105016));
            // A damaged file is dropped, so the next start downloads it again.
            EXPECT_FALSE(engine::FileSystem::exists(savedInstaller()));
        }
    }
}

TEST_F(InstallerTest, OnMobileDataTheBoxAsksFirst) {
    engine::Application::setNetworkReachability(engine::NetworkReachability::ViaCarrierDataNetwork);
    start("1.0.9.100", "1.1.0.120", "0");
    ASSERT_TRUE(runUntil([this] { return dialog() != nullptr; }));
    EXPECT_TRUE(dialogShows(10004));
    EXPECT_EQ(dialog()->btnLabel1, QOR_Language::getValue(10005));
    EXPECT_EQ(dialog()->btnLabel2, QOR_Language::getValue(10006));
    EXPECT_EQ(dialog()->btnNum, 2);
    EXPECT_EQ(installerRequests(), 0);

    // Copied before the first button is pressed, because the box may be gone afterwards.
    VoidCallback cancel = dialog()->btnCallBack2;
    pressDialogButton();
    ASSERT_TRUE(runUntil([this] { return !opened.empty(); }));
    EXPECT_EQ(installerRequests(), 1);

    // The finished download has already asked to quit. Clearing that makes the last check depend
    // on the cancel button alone.
    engine::Application::reset();
    cancel();
    EXPECT_TRUE(engine::Application::isQuitRequested());
}

TEST_F(InstallerTest, FailedDownloadsShowTheirTextAndWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(testsupport::TestHttpServer&)> serve;
        int textId;
    };
    // A refused or broken transfer shows 105016. An empty but complete reply shows 105018, the
    // text for a file that could not be saved, followed by its address.
    const Case cases[] = {
        {"missing", [](auto& s) { s.setBehaviour(kInstallerPath, Behaviour::fail(404)); }, 105016},
        {"cut", [](auto& s) { s.setBehaviour(kInstallerPath, Behaviour::cutAt(5)); }, 105016},
        {"empty", [](auto& s) { s.setReply(kInstallerPath, ""); }, 105018},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nextRun();
        std::filesystem::remove_all(temp / "files");
        c.serve(server);
        start("1.0.9.100", "1.1.0.120", "0");
        ASSERT_TRUE(runToEnd());
        std::string expected = QOR_Language::getValue(c.textId);
        if (c.textId == 105018) expected += installerAddress() + "[-]";
        EXPECT_EQ(progressText(), expected);
        EXPECT_EQ(LoadingScreen::getInstance()->barValue, 100);
        EXPECT_FALSE(engine::FileSystem::exists(savedInstaller()));
        // The version is recorded after a successful write, so a failed run leaves "0" and the
        // next start tries again.
        EXPECT_EQ(read(programmeFile()), "0");
        EXPECT_TRUE(opened.empty());
        EXPECT_FALSE(engine::Application::isQuitRequested());
        // Lifts the fault so that the next case meets a server that answers normally apart from
        // its own setting.
        server.setBehaviour(kInstallerPath, {});
    }
}

TEST_F(InstallerTest, AFailedWriteIsReportedAndNotRecorded) {
    // A folder where the installer would go: the file cannot replace it.
    std::filesystem::create_directories(savedInstaller() / "blocked");
    start("1.0.9.100", "1.1.0.120", "0");
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(progressText(), QOR_Language::getValue(105018) + installerAddress() + "[-]");
    EXPECT_EQ(read(programmeFile()), "0");
    // Keeps running frames for a while, since an opening that comes late would be missed by a
    // single look.
    EXPECT_TRUE(staysFalse([this] { return !opened.empty(); }));
    EXPECT_FALSE(engine::Application::isQuitRequested());
}

TEST_F(InstallerTest, TheDownloadShowsItsProgress) {
    // The server stops after 8 of the 24 bytes, which holds the download halfway while its text is
    // read.
    server.setBehaviour(kInstallerPath, Behaviour::stallAt(8));
    start("1.0.9.100", "1.1.0.120", "0");
    ASSERT_TRUE(runUntil([this] {
        return progressText().ends_with(QOR_Language::getValue(105017)) && apk->wwwApk &&
               apk->wwwApk->progress() > 0;
    }));
    // The condition is never true, so this just runs frames for 0.2 seconds and lets the shown
    // text catch up with the last bytes received.
    runUntil([] { return false; }, 0.2);
    // The cast cuts off the fraction, so a progress of 0.339 is shown as 33.
    int percent = static_cast<int>(apk->wwwApk->progress() * 100);
    EXPECT_EQ(progressText(), std::to_string(percent) + QOR_Language::getValue(105017));
    EXPECT_EQ(LoadingScreen::getInstance()->barValue, percent);
}

TEST_F(InstallerTest, ARefusedHandOverDoesNotQuit) {
    // Replaces the recorder from SetUp with a handler that reports failure.
    engine::Application::setOpenUrlHandler([](const std::string&) { return false; });
    start("1.0.9.100", "1.1.0.120", "0");
    // The file is waited for first, which shows that the error text comes from the refused opening
    // and not from the download.
    ASSERT_TRUE(runUntil([this] { return engine::FileSystem::exists(savedInstaller()); }));
    ASSERT_TRUE(runUntil([this] { return progressText() == QOR_Language::getValue(105016); }));
    EXPECT_FALSE(engine::Application::isQuitRequested());
}

TEST_F(InstallerTest, TheServerResourceModeGoesToTheLoginSceneAfterASecond) {
    // The scene has to exist in the package folder before the updater asks for it.
    text(temp / "pkg/scenes/GameLogin.json", R"({"objects": [{"name": "LoginRoot"}]})");
    UrlManager::serverRes = true;
    start("1.0.9.100", "1.1.0.120", "0");
    // The one second wait ends between the 20th and the 40th frame, so the scene is checked at
    // both points.
    frames(20);
    EXPECT_NE(engine::SceneManager::activeSceneName(), "GameLogin");
    frames(20);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "GameLogin");
    EXPECT_EQ(countLogged("加载包内的gamelogin"), 1);
    // The server's program is newer, yet this mode leaves the installer alone.
    EXPECT_EQ(installerRequests(), 0);
}

}  // namespace
