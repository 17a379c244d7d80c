/*
 * Runs the client's updater against a local HTTP server and checks the files on disk, the
 * in-memory version records, the log and the requests the server saw. A test first lays out the
 * server's files and list, usually with serve, then calls startUpdate and pumps frames with
 * runUntil until the main scene is entered or a dialog shows. Much of the client's state is
 * static, so a further run inside one test has to go through restart, which resets that state and
 * sets up the client again before it starts a new updater.
 */
#include "resources/AutoUpdate.h"

#include <gtest/gtest.h>

#include <set>

#include "core/QOR_FrameTimerManager.h"
#include "data/MyUISettings.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/Font.h"
#include "engine/codec/Md5.h"
#include "engine/codec/Zlib.h"
#include "engine/web/WebRequest.h"
#include "resources/FileVersionManager.h"
#include "resources/LoadResource.h"
#include "resources/QOR_UpdateResourceBackground.h"
#include "resources/UpdateSceneFixture.h"

namespace {

using Behaviour = testsupport::TestHttpServer::Behaviour;
using Util = QOR_AutoUpdateUtil;

std::string md5Of(std::string_view content) {
    return engine::Md5::hex(engine::asBytes(content));
}

// One line of a file list: name, md5 and size in bytes. For "a.txt" with the content "a" it ends
// in ",1".
std::string listLine(const std::string& name, std::string_view content) {
    return name + "," + md5Of(content) + "," + std::to_string(content.size());
}

// A whole-package client at resource version 100 (its package and its local baseline) whose
// update server is at 105; the installer step passes on.
class AutoUpdateTest : public updatescene::UpdateSceneTest {
  protected:
    void SetUp() override {
        UpdateSceneTest::SetUp();
        wholePackage();
        versions("1.0.9.100", "1.0.10.105");
        text(packageDir() / "update_config.txt", "pkg/p.txt," + md5Of("pkg") + ",3\n");
    }
    // The updater's static state is cleared while the base fixture is still up, so nothing loaded
    // here reaches the next test.
    void TearDown() override {
        QOR_UpdateResourceBackground::reset();
        MyUISettings::reset();
        UpdateSceneTest::TearDown();
    }
    void wholePackage() {
        SceneData::isPackageAll = true;
        // On a local network the updater does not stop to ask about mobile data. The test of that
        // question sets the other kind of network after SetUp.
        engine::Application::setNetworkReachability(
            engine::NetworkReachability::ViaLocalAreaNetwork);
    }

    // The list and the md5-named copies lie here, while the plain files lie in the sibling folder
    // that serverDir() gives.
    std::filesystem::path allDir() const { return temp / "srv/ch1/MMOResources/Android_All"; }
    // The files on the server and the list "update_config_105.bytes" naming them.
    void serve(const std::map<std::string, std::string>& files,
               const std::string& extra = "105\n") {
        // The extra lines come first, by default the version line alone; tests pass other lines
        // here to vary or leave out the version. The files follow in the map's order, which is by
        // name.
        std::string list = extra;
        for (const auto& [name, content] : files) {
            text(serverDir() / name, content);
            list += listLine(name, content) + "\n";
        }
        serveList(list);
    }
    // The list travels deflated. A test that needs a list the client cannot inflate writes plain
    // text to the same path instead.
    void serveList(std::string_view list) {
        write(allDir() / "update_config_105.bytes", *engine::Zlib::deflate(engine::asBytes(list)));
    }

    void startUpdate() {
        auto* object = engine::GameObject::create("AutoUpdate");
        update = object->addComponent<AutoUpdate>();
        apk = object->addComponent<UpdateApk>();
        unpack = object->addComponent<UpdateResourceToSD>();
    }
    // A new run of the client on the same storage and server.
    void restart() {
        // A transfer of the old run already sent must reach the server before its requests are
        // cleared, or it would be counted as the new run's.
        if (update->webRequest) update->webRequest->waitForCompletion(5);
        // The old updater is destroyed and a frame is run before the resets, so that it does not
        // work on the state of the new run.
        engine::Object::destroy(update->gameObject());
        frame();
        resetGame();
        resetUpdater();
        LoadManager::totalErrorSend = 10;
        GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, server.baseUrl());
        SceneData::serverRootPath = "ch1";
        wholePackage();
        templateBundle(TipDialog::kBundle, TipDialog::kAsset, updatescene::kDialog);
        // Requests and log lines start from nothing, so the counts a test reads after a restart
        // belong to the new run.
        server.clearRequests();
        log.lines.clear();
        startUpdate();
    }

    // Frames until the condition holds. Only the scene pumps the loader and the frame timers.
    bool runUntil(const std::function<bool()>& done, double seconds = 20) {
        // The deadline is taken from the steady clock, which a change of the system time does not
        // move.
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            // Transfers under way are waited for before the frame, so the frame can find their
            // results, and the number of frames needed depends less on the speed of the machine.
            LoadManager::getInstance().waitForInFlight(10);
            if (update && update->webRequest) update->webRequest->waitForCompletion(10);
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A last look, for a condition that came true in the final frame before the deadline.
        return done();
    }
    // Read from the log, so restart has to clear the log or the earlier run would still count as
    // entered.
    bool entered() const { return countLogged("enterMainScene") > 0; }
    // The same dialog that AutoUpdate::showError brings up.
    bool gaveUp() const { return dialogShows(105010); }
    std::string local(const std::string& name) const { return read(localDir() / name); }
    // Asks the record in memory. The list on disk, update.txt, is checked separately where it
    // matters.
    bool recorded(const std::string& name, const std::string& md5) const {
        auto it = FileVersionManager::allFilesDic.find(name);
        return it != FileVersionManager::allFilesDic.end() && it->second.md5 == md5;
    }
    // Requests for a file under any of its address forms.
    int fileRequests(const std::string& name) const {
        // Each comparison adds 0 or 1. The leading slash keeps "f.txt" from matching a longer name
        // such as "xf.txt", and the second form finds the md5-named copies, whose names go on
        // after "_MD5".
        int n = 0;
        for (const auto& request : server.requests()) {
            n += request.path.ends_with("/" + name) ||
                 request.path.find("/" + name + "_MD5") != std::string::npos;
        }
        return n;
    }
    int listRequests() const { return serverRequestsFor("Android_All/update_config_105.bytes"); }

    // The shared UI bundles in the package, all but the left-out one.
    void sharedBundlesInPackage(const std::string& leftOut) {
        auto bundle = [&](const std::string& name, engine::AssetKind kind,
                          const std::string& asset) {
            // The name is compared in full, folder included, as in "ui/font/heiti_font".
            if (name == leftOut) return;
            engine::BundleSource source;
            source.name = name;
            source.assets = {{asset, kind, bytesOf("x"), {}}};
            inPackage(name, *engine::BundlePacker::pack(source));
        };
        for (const char* atlas : {"common", "icon", "fightnumber", "emoj", "gamelogin", "mainview"})
            bundle(std::string("atlasnew/") + atlas, engine::AssetKind::Text, "notes");
        for (const char* font : {"heiti_font", "hkyt_font"})
            bundle(std::string("ui/font/") + font, engine::AssetKind::Font, font);
        bundle("shader", engine::AssetKind::Text, "notes");
    }

    AutoUpdate* update = nullptr;
};

TEST_F(AutoUpdateTest, DownloadsWhatChangedAndThenRecordsTheNewVersion) {
    // A line of the local list holds name, md5, size and resource version. The md5 "old" cannot
    // equal a real one, so changed.txt has to be fetched, while same.txt agrees with the server's
    // list and must not be asked for.
    text(localDir() / "update.txt",
         "same.txt," + md5Of("same") + ",4,100,\nchanged.txt,old,3,100,\n");
    text(localDir() / "same.txt", "same");
    // "bad,line" has two fields instead of three: it is logged once below and the rest of the list
    // is still worked through.
    serve({{"same.txt", "same"}, {"changed.txt", "changed!"}, {"new.txt", "brand new"}},
          "105\nbad,line\n");
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return entered(); }));

    EXPECT_EQ(local("version.bytes"), "105");
    EXPECT_EQ(GameConfigParams::getParam("resversion"), "105");
    EXPECT_FALSE(engine::FileSystem::exists(localDir() / "temp.bytes"));
    EXPECT_EQ(local("changed.txt"), "changed!");
    EXPECT_EQ(local("new.txt"), "brand new");
    EXPECT_EQ(fileRequests("same.txt"), 0);
    EXPECT_TRUE(recorded("new.txt", md5Of("brand new")));
    // The new entry carries the size, 9 for "brand new", and the version of the list it came from,
    // 105.
    EXPECT_NE(local("update.txt").find("new.txt," + md5Of("brand new") + ",9,105,"),
              std::string::npos);
    EXPECT_EQ(countLogged("文件列表行格式错误"), 1);
    // The list comes from the "_All" folder with a cache breaker; files carry their md5.
    ASSERT_EQ(listRequests(), 1);
    for (const auto& request : server.requests()) {
        if (request.path.ends_with("update_config_105.bytes")) EXPECT_FALSE(request.query.empty());
        if (request.path.ends_with("new.txt"))
            EXPECT_EQ(request.query, "md5=" + md5Of("brand new"));
    }
}

TEST_F(AutoUpdateTest, ComparisonRuleAgainstTheLocalPackageAndBackgroundLists) {
    auto entry = [](const std::string& file, const std::string& md5) {
        AutoUpdateVo vo;
        vo.file = file;
        vo.md5 = md5;
        return vo;
    };
    // Each name says which list knows the file. The md5 is "a" for the local and package entries
    // and "b" for the background one, so a served line either agrees with its entry or differs
    // from it.
    FileVersionManager::addFileToLocalDic(entry("local_same", "a"));
    FileVersionManager::addFileToLocalDic(entry("local_other", "a"));
    FileVersionManager::addFileToInlayDic(entry("package_same", "a"));
    FileVersionManager::addFileToInlayDic(entry("package_other", "a"));
    FileVersionManager::modelUpdateDic["background"] = entry("background", "b");
    // The package also knows local_other, with the very md5 the server names. The file is queued
    // all the same, so the local entry decides before the package's.
    FileVersionManager::addFileToInlayDic(entry("local_other", "b"));
    // Three lines pass. The first form of fresh/dir/f has its backslashes turned and its carriage
    // return dropped, which makes the second form a duplicate. Lines without a usable size or md5,
    // with a path leading out of the folder or with too few fields are left out.
    auto result = AutoUpdate::compareList(
        {"104", "local_same,a,1", "local_other,b,1", "package_same,a,1", "package_other,b,1",
         "background,b,1", "fresh\\dir\\f,c,5\r", "fresh/dir/f,c,5", "zero,c,0", "nosize,c,",
         "nomd5,,4", "letters,c,12x", "../escape,c,1", "two,fields", ""},
        105);
    std::vector<std::string> queued;
    for (const auto& item : result.items) queued.push_back(item.vo.file);
    EXPECT_EQ(queued, (std::vector<std::string>{"local_other", "package_other", "fresh/dir/f"}));
    EXPECT_EQ(result.lines.back(), "fresh/dir/f,c,5");
    // 1 for local_other, 1 for package_other and 5 for fresh/dir/f.
    EXPECT_EQ(result.totalFileSize, 7);
    // 104 is what the list's own first line says, while the queued entries take their version from
    // the second argument, 105.
    EXPECT_EQ(result.listVersion, 104);
    EXPECT_EQ(result.items.back().vo.version, 105);
    EXPECT_TRUE(result.items.back().serverUrl.ends_with("/MMOResources/Android/fresh/dir/f"));
    EXPECT_EQ(countLogged("文件列表重复文件"), 1);
    EXPECT_EQ(countLogged("文件大小错误"), 1);
    EXPECT_EQ(countLogged("文件名被拒绝"), 1);
    EXPECT_EQ(countLogged("文件列表行格式错误"), 1);
}

TEST_F(AutoUpdateTest, FileThatNeverArrivesRightIsNeverRecordedAndWithholdsTheVersion) {
    struct Case {
        const char* name;
        std::string served;
        std::optional<Behaviour> behaviour;
        std::string logged;
        bool sizeLogged;
    };
    const std::string good = "the right bytes";
    // The number at the end of the size messages is the length received: 5 for "short", 0 for the
    // 404. The wrong md5 case needs content of the same length as the good one, 15 bytes, or the
    // size check would refuse it before the md5 is looked at.
    const Case cases[] = {
        {"wrong size", "short", std::nullopt, "下载资源大小不匹配重试:bad.txt5", true},
        {"wrong md5", "the wrong bytes", std::nullopt,
         "下载资源md5不匹配重试:bad.txt" + md5Of("the wrong bytes"), false},
        {"404", good, Behaviour::fail(404), "下载资源大小不匹配重试:bad.txt0", true},
        {"short body", good, Behaviour::cutAt(4), "webrequesterror:", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the old local folder no resume file or list is left from the case before, and
        // the client stands at version 100 again.
        std::filesystem::remove_all(localDir());
        text(localDir() / "version.bytes", "100");
        serve({{"ok.txt", "fine"}, {"bad.txt", good}});
        // Written after serve, so the list keeps the size and md5 of the good content while the
        // server hands out something else.
        text(serverDir() / "bad.txt", c.served);
        // A case without a behaviour of its own sets the plain one, which also takes away that of
        // the case before.
        server.setBehaviour("/ch1/MMOResources/Android/bad.txt", c.behaviour.value_or(Behaviour{}));
        // The first case has no updater yet and starts one; later cases have to clear away the run
        // before them.
        if (update) {
            restart();
        } else {
            startUpdate();
        }
        // A given-up file does not hold the game back.
        ASSERT_TRUE(runUntil([&] { return entered(); }));

        // Every retry, the md5-named ones too, comes out of one budget.
        EXPECT_EQ(fileRequests("bad.txt"), AutoUpdate::kFileAttempts);
        EXPECT_GT(countLogged(c.logged), 0);
        EXPECT_EQ(countLogged("下载资源大小不匹配") > 0, c.sizeLogged);
        EXPECT_FALSE(engine::FileSystem::exists(localDir() / "bad.txt"));
        EXPECT_FALSE(FileVersionManager::allFilesDic.contains("bad.txt"));
        EXPECT_EQ(local("update.txt").find("bad.txt"), std::string::npos);
        EXPECT_EQ(local("ok.txt"), "fine");
        // One missing file is enough to keep the old version, so the next start still sees an
        // update to do. The resume file names the version being fetched and the missing file, but
        // not ok.txt, which has arrived.
        EXPECT_EQ(local("version.bytes"), "100");
        std::string resume = local("temp.bytes");
        EXPECT_TRUE(resume.starts_with("105_")) << resume;
        EXPECT_NE(resume.find(listLine("bad.txt", good)), std::string::npos) << resume;
        EXPECT_EQ(resume.find("ok.txt"), std::string::npos) << resume;
        EXPECT_FALSE(gaveUp());
    }
}

TEST_F(AutoUpdateTest, GivenUpFileIsFetchedOnTheNextStart) {
    text(localDir() / "version.bytes", "100");
    serve({{"ok.txt", "fine"}, {"bad.txt", "good bytes"}});
    server.setBehaviour("/ch1/MMOResources/Android/bad.txt", Behaviour::fail(500));
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    EXPECT_EQ(local("version.bytes"), "100");
    // The server recovers between the two runs. The second run works from the resume file: it asks
    // neither for the list nor for ok.txt, and moves the version to 105 once the missing file is
    // there.
    server.setBehaviour("/ch1/MMOResources/Android/bad.txt", Behaviour{});
    server.clearRequests();
    restart();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    EXPECT_EQ(local("bad.txt"), "good bytes");
    EXPECT_EQ(local("version.bytes"), "105");
    EXPECT_FALSE(engine::FileSystem::exists(localDir() / "temp.bytes"));
    EXPECT_EQ(fileRequests("ok.txt"), 0);
    EXPECT_EQ(listRequests(), 0);
}

TEST_F(AutoUpdateTest, AnErrorStatusIsAnAnswerThatItsCodeDecides) {
    struct Case {
        const char* name;
        const char* versionLines;
        bool md5Copy;
        bool arrives;
        const char* logged;
    };
    // In both cases the md5-named copy is on the server. With the version line the client turns to
    // it after the 404; without that line it keeps retrying, logs the status code after the name
    // and ends without the file.
    const Case cases[] = {
        {"md5-named copy after a 404", "105\n", true, true, "使用md5重试"},
        {"no size retries without the version line", "", true, false, "加载错误重试:f.txt404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(localDir());
        // The copy made by an earlier case lies in this folder too, so the folder goes along with
        // the local one.
        std::filesystem::remove_all(allDir());
        text(localDir() / "version.bytes", "100");
        serve({{"f.txt", "right content"}}, c.versionLines);
        // The error page has a body, which must not be saved as the file's content.
        server.setReply("/ch1/MMOResources/Android/f.txt", "<html>not here</html>", 404);
        if (c.md5Copy) text(allDir() / ("f.txt_MD5" + md5Of("right content")), "right content");
        if (update) {
            restart();
        } else {
            startUpdate();
        }
        ASSERT_TRUE(runUntil([&] { return entered(); }));
        EXPECT_EQ(local("f.txt"), c.arrives ? "right content" : "<none>");
        EXPECT_GT(countLogged(c.logged), 0);
        // The server did answer, so the run must not be logged as a failed transfer.
        EXPECT_EQ(countLogged("webrequesterror"), 0);
    }
}

TEST_F(AutoUpdateTest, SizeRetriesUseTheMd5NamedCopy) {
    serve({{"f.txt", "right content"}});
    // 5 bytes where the list promises 13, so the size check fails and the copy in the other folder
    // is tried. One such retry is enough.
    text(serverDir() / "f.txt", "wrong");
    text(allDir() / ("f.txt_MD5" + md5Of("right content")), "right content");
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    EXPECT_EQ(local("f.txt"), "right content");
    EXPECT_EQ(countLogged("使用md5重试"), 1);
    EXPECT_EQ(countLogged("重试加载成功:f.txt"), 1);
    EXPECT_EQ(local("version.bytes"), "105");
}

TEST_F(AutoUpdateTest, OnlyTheListsLastVersionLineAllowsTheSizeRetries) {
    struct Case {
        const char* versionLines;
        int md5Retries;
    };
    // The server is at 105. In the first case the last version line says 104 and no md5-named copy
    // is tried; in the second the last line says 105 and one retry follows; with no line there is
    // none.
    const Case cases[] = {{"105\n104\n", 0}, {"104\n105\n", 1}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.versionLines);
        std::filesystem::remove_all(localDir());
        text(localDir() / "version.bytes", "100");
        serve({{"f.txt", "right content"}}, c.versionLines);
        text(serverDir() / "f.txt", "wrong");
        text(allDir() / ("f.txt_MD5" + md5Of("right content")), "right content");
        if (update) {
            restart();
        } else {
            startUpdate();
        }
        // Cases differ in whether the file arrives, so either ending will do here; what is
        // compared is the number of md5 retries.
        ASSERT_TRUE(runUntil([&] { return entered() || gaveUp(); }));
        EXPECT_EQ(countLogged("使用md5重试"), c.md5Retries);
        // A dialog left open would make gaveUp() true at once in the next case.
        closeDialog();
    }
}

TEST_F(AutoUpdateTest, ASecondNamingOfOneFileIsSkippedAndTheFileStillArrives) {
    // The second name differs by a space at its end and counts as the same file. The first line
    // wins, so the md5 of "a" is the one the content has to match.
    serveList("105\na.txt," + md5Of("a") + ",1\na.txt ," + md5Of("b") + ",1\n");
    text(serverDir() / "a.txt", "a");
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    EXPECT_EQ(countLogged("文件列表重复文件:a.txt ,"), 1);
    EXPECT_EQ(local("a.txt"), "a");
    EXPECT_EQ(fileRequests("a.txt"), 1);
    // The skipped line leaves nothing pending: the version moves on and the resume file is gone.
    EXPECT_EQ(local("version.bytes"), "105");
    EXPECT_FALSE(engine::FileSystem::exists(localDir() / "temp.bytes"));
    EXPECT_FALSE(engine::FileSystem::exists(localDir() / "a.txt "));
}

TEST_F(AutoUpdateTest, Md5NamingAsksForTheMd5NamedCopyFirst) {
    GameConfigParams::setParam("md5fn", "1");
    serve({{"f.txt", "content"}});
    text(allDir() / ("f.txt_MD5" + md5Of("content")), "content");
    // With the plain file gone, the md5-named copy alone can deliver the content. fileRequests
    // counts both forms, so a single request shows that the plain address was not tried first.
    std::filesystem::remove(serverDir() / "f.txt");
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    EXPECT_EQ(local("f.txt"), "content");
    EXPECT_EQ(fileRequests("f.txt"), 1);
}

TEST_F(AutoUpdateTest, StoppedRunResumesWithThePendingLinesOnly) {
    std::map<std::string, std::string> files;
    for (int i = 0; i < 25; ++i) {
        char name[16];
        // The two-digit numbers make the map's name order the same as the counting order, so the
        // files after the twentieth are f20 to f24.
        std::snprintf(name, sizeof name, "f%02d.txt", i);
        files[name] = "content " + std::to_string(i);
    }
    serve(files);
    startUpdate();
    // The run has to be left partway: far enough for the resume file written at the twentieth
    // file, but before the end, which would delete it.
    ASSERT_TRUE(runUntil([&] { return FileVersionManager::allFilesDic.size() >= 21; }));
    EXPECT_EQ(countLogged("加载第一个文件"), 1);
    EXPECT_EQ(countLogged("加载了20文件"), 1);

    // Written at the 20th file: the five after it are pending.
    auto resume = local("temp.bytes");
    // The first line holds the version, the files done and the files in total: 20 of 25 for
    // version 105.
    EXPECT_TRUE(resume.starts_with("105_20_25\n")) << resume;
    std::set<std::string> pending;
    Util::forEachLine(std::string_view(resume).substr(resume.find('\n') + 1),
                      [&](std::string_view line) { pending.emplace(line); });
    // Compared as sets, since the order of the pending lines does not matter to a resumed run.
    std::set<std::string> expected;
    for (int i = 20; i < 25; ++i) {
        auto name = "f" + std::to_string(i) + ".txt";
        expected.insert(listLine(name, files[name]));
    }
    EXPECT_EQ(pending, expected);

    restart();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    // The resume file takes the place of the server's list, so the list is not asked for again.
    EXPECT_EQ(listRequests(), 0);
    // Only the pending files are fetched again (a retry of one on a loaded machine is no
    // second file).
    std::set<std::string> fetched;
    std::set<std::string> pendingNames;
    for (int i = 20; i < 25; ++i) pendingNames.insert("f" + std::to_string(i) + ".txt");
    for (const auto& [name, content] : files) {
        if (fileRequests(name) > 0) fetched.insert(name);
        EXPECT_EQ(local(name), content) << name;
    }
    EXPECT_EQ(fetched, pendingNames);
    EXPECT_EQ(local("version.bytes"), "105");
    EXPECT_FALSE(engine::FileSystem::exists(localDir() / "temp.bytes"));
}

TEST_F(AutoUpdateTest, AResumeFileWithWindowsLineEndsResumesItsPendingLines) {
    // The first line here is the bare version, without the counts, and still has to read as 105
    // with a carriage return behind it. g.txt is on the server's list but not in this file, so a
    // run that resumes does not fetch it.
    text(localDir() / "temp.bytes", "105\r\n" + listLine("f.txt", "x") + "\r\n");
    serve({{"f.txt", "x"}, {"g.txt", "y"}});
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    EXPECT_EQ(listRequests(), 0);
    EXPECT_EQ(local("f.txt"), "x");
    EXPECT_EQ(fileRequests("g.txt"), 0);
}

TEST_F(AutoUpdateTest, TheSecondDownloadRoadSavesAndRecordsOneFile) {
    // An update with no files runs through first, so the updater is idle when the routine is
    // started by hand.
    serve({});
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    // A resume file is put there by hand so that its removal after the download can be seen.
    engine::FileSystem::writeAllText(localDir() / "temp.bytes", "0");
    text(serverDir() / "extra/g.txt", "gg");
    AutoUpdateVo vo;
    vo.file = "extra/g.txt";
    vo.md5 = md5Of("gg");
    vo.size = 2;
    const std::string address = UrlManager::GetServerFilePath(vo.file);
    const std::string local = UrlManager::ResourcesRootPath() + vo.file;
    update->startRoutine(update->SaveServerFilesToLocale(address, local, false, vo));
    ASSERT_TRUE(runUntil([&] { return recorded("extra/g.txt", vo.md5); }));
    EXPECT_EQ(this->local("extra/g.txt"), "gg");
    EXPECT_FALSE(engine::FileSystem::exists(localDir() / "temp.bytes"))
        << "nothing is pending, so the resume rules delete the resume file";

    // Present and not to be replaced: nothing is fetched; a failed fetch records nothing.
    server.clearRequests();
    // The third argument says whether a file already present is to be replaced. g.txt was saved
    // above, so with false this routine has nothing to fetch.
    update->startRoutine(update->SaveServerFilesToLocale(address, local, false, vo));
    vo.file = "missing.txt";
    update->startRoutine(update->SaveServerFilesToLocale(UrlManager::GetServerFilePath(vo.file),
                                                         UrlManager::ResourcesRootPath() + vo.file,
                                                         true, vo));
    // This routine was started after the one for g.txt, so once its request has reached the
    // server, the count of zero for g.txt below means something.
    ASSERT_TRUE(runUntil([&] { return fileRequests("missing.txt") == 1; }));
    EXPECT_TRUE(
        staysFalse([&] { return FileVersionManager::allFilesDic.contains("missing.txt"); }));
    EXPECT_EQ(fileRequests("g.txt"), 0);

    update->showError();
    EXPECT_TRUE(runUntil([&] { return dialogShows(105010); }));
    // Given the path of a file, this makes the folders above it.
    UpdateApk::createDirectoryByFileName(localDir() / "made/here/file.bin");
    EXPECT_TRUE(std::filesystem::is_directory(localDir() / "made/here"));
}

TEST_F(AutoUpdateTest, ResumeFileOfAnotherVersionFetchesTheWholeList) {
    // 104 is not the server's 105, so the pending line is not used and the list is fetched. g.txt,
    // which the old resume file does not name, shows that the whole list was worked through.
    text(localDir() / "temp.bytes", "104_3_9\nf.txt," + md5Of("x") + ",1\n");
    serve({{"f.txt", "x"}, {"g.txt", "y"}});
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    EXPECT_EQ(listRequests(), 1);
    EXPECT_EQ(local("g.txt"), "y");
}

TEST_F(AutoUpdateTest, ServerListThatDoesNotInflateGoesToTheListFailurePath) {
    // After the client has given up there are two ways to try again, the button of the dialog and
    // the reconnect callback; each gets a run of its own.
    for (bool reconnect : {false, true}) {
        SCOPED_TRACE(reconnect ? "reconnect retry" : "box button");
        std::filesystem::remove_all(localDir());
        text(localDir() / "version.bytes", "100");
        // Plain text in place of the deflated list, like an error page sent with a good status.
        // The transfer succeeds and the inflating fails.
        text(allDir() / "update_config_105.bytes", "<html>503 busy</html>");
        text(serverDir() / "f.txt", "file");
        if (update) {
            restart();
        } else {
            startUpdate();
        }
        ASSERT_TRUE(runUntil([&] { return gaveUp(); }));
        // A list that cannot be read uses up the attempts just as a failed request would, and
        // without a list no file is asked for.
        EXPECT_EQ(listRequests(), AutoUpdate::kServerListAttempts);
        EXPECT_EQ(fileRequests("f.txt"), 0);

        serve({{"f.txt", "file"}});
        if (reconnect) {
            closeDialog();
            // With loadFileIndex at 2, reConBack asks for the server's list again, which the one
            // further list request below confirms.
            Util::loadFileIndex = 2;
            Util::reConBack();
        } else {
            pressDialogButton();
        }
        ASSERT_TRUE(runUntil([&] { return entered(); }));
        EXPECT_EQ(listRequests(), AutoUpdate::kServerListAttempts + 1);
        EXPECT_EQ(local("f.txt"), "file");
        // The two ways leave different counts behind: the button starts again from 0, while the
        // reconnect leaves the counter at kReconnectListAttempts.
        EXPECT_EQ(update->loadServerAllFileCount,
                  reconnect ? AutoUpdate::kReconnectListAttempts : 0);
        if (reconnect) {
            auto requests = server.requests();
            // Searched from the back, because the failed attempts before it asked for the same
            // path. The reconnect's request is the one expected to carry the range.
            auto list = std::find_if(requests.rbegin(), requests.rend(), [](const auto& r) {
                return r.path.ends_with("update_config_105.bytes");
            });
            EXPECT_EQ(list->range, "bytes=0-");
        }
    }
}

TEST_F(AutoUpdateTest, MobileDataAsksFirstWithTheSizeInK) {
    engine::Application::setNetworkReachability(engine::NetworkReachability::ViaCarrierDataNetwork);
    // Together 5000 bytes, which is 4.88 times 1024; the dialog shows the whole part, 4K.
    serve({{"a.bin", std::string(3000, 'a')}, {"b.bin", std::string(2000, 'b')}});
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return dialog() != nullptr; }));
    EXPECT_NE(dialog()->dialogTip.find(">4K<"), std::string::npos) << dialog()->dialogTip;
    // Nothing may be fetched over mobile data until the player has pressed the button.
    EXPECT_TRUE(staysFalse([&] { return fileRequests("a.bin") > 0; }, 10));
    pressDialogButton();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    EXPECT_EQ(local("b.bin"), std::string(2000, 'b'));
}

TEST_F(AutoUpdateTest, NothingToDownloadGoesStraightOn) {
    struct Case {
        const char* name;
        const char* localVersion;
        int listRequests;
    };
    // A local version of 105 ends the matter without a list request. At version 100 the list has
    // to be fetched once to learn that a.txt already has the right md5. Both ways end with version
    // 105 stored and a.txt on record.
    for (const Case& c :
         {Case{"local is current", "105", 0}, Case{"every file current", "100", 1}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(localDir());
        text(localDir() / "version.bytes", c.localVersion);
        text(localDir() / "update.txt", "a.txt," + md5Of("a") + ",1,100,\n");
        serve({{"a.txt", "a"}});
        if (update) {
            restart();
        } else {
            startUpdate();
        }
        ASSERT_TRUE(runUntil([&] { return entered(); }));
        EXPECT_EQ(listRequests(), c.listRequests);
        EXPECT_EQ(fileRequests("a.txt"), 0);
        EXPECT_EQ(local("version.bytes"), "105");
        EXPECT_EQ(GameConfigParams::getParam("resversion"), "105");
        EXPECT_FALSE(engine::FileSystem::exists(localDir() / "temp.bytes"));
        EXPECT_TRUE(recorded("a.txt", md5Of("a")));
    }
}

TEST_F(AutoUpdateTest, FinalStepPreloadsAndThenLogsIn) {
    text(temp / "pkg/scenes/GameLogin.json", R"({"objects": [{"name": "LoginRoot"}]})");
    serve({});
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    frame();
    // Entering the main scene adds the loader to the updater's own object and starts a repeated
    // check, which holds the login scene back until the shared resources are there.
    EXPECT_NE(update->gameObject()->getComponent<LoadResource>(), nullptr);
    EXPECT_TRUE(update->isInvoking("checkPreloadRes"));
    EXPECT_NE(engine::SceneManager::activeSceneName(), "GameLogin");

    // One small bundle is enough for the shader and both atlases: putting it into the static
    // fields by hand, together with the fonts, satisfies the check without any real loading.
    engine::BundleSource source;
    source.name = "shared";
    source.assets = {{"notes", engine::AssetKind::Text, bytesOf("n"), {}}};
    auto bundle = engine::Bundle::openMemory(*engine::BundlePacker::pack(source));
    ASSERT_NE(bundle, nullptr);
    MyUISettings::shaderAB = bundle;
    MyUISettings::atalasNewDic["common"] = bundle;
    MyUISettings::atalasNewDic["mainview"] = bundle;
    MyUISettings::heitiFont = engine::Font::builtIn();
    MyUISettings::hkytFont = engine::Font::builtIn();
    ASSERT_TRUE(runUntil([&] { return engine::SceneManager::activeSceneName() == "GameLogin"; }));
}

TEST_F(AutoUpdateTest, AGivenUpPreloadAsksThePlayerAndItsButtonFetchesWhatIsMissing) {
    text(temp / "pkg/scenes/GameLogin.json", R"({"objects": [{"name": "LoginRoot"}]})");
    // Without the shader bundle the preload cannot complete, so the player is asked and the login
    // scene stays away.
    sharedBundlesInPackage("shader");
    serve({});
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return dialogShows(10001); }));
    EXPECT_EQ(dialog()->btnLabel1, QOR_Language::getValue(10002));
    EXPECT_FALSE(MyUISettings::resReady());
    EXPECT_TRUE(staysFalse([&] { return engine::SceneManager::activeSceneName() == "GameLogin"; }));

    // The bundle now appears in the package, as if the cause had been removed, and the log is
    // emptied so that the counts below cover the second attempt alone.
    sharedBundlesInPackage("");
    log.lines.clear();
    clickTipDialogConfirm();
    ASSERT_TRUE(runUntil([&] { return engine::SceneManager::activeSceneName() == "GameLogin"; }));
    EXPECT_EQ(countLogged("loadShader Name"), 1);
    EXPECT_EQ(countLogged("----------------------------"), 0);
    EXPECT_EQ(countLogged("File Name is"), 0);
}

TEST_F(AutoUpdateTest, PartialPackageLeavesBackgroundFilesToTheLevelPacks) {
    SceneData::isPackageAll = false;
    text(serverDir() / "bg.bin", "level file");
    // The background list is deflated like the main one. Its lines carry a fourth field, here the
    // level pack lv1 to which the file belongs.
    write(serverDir() / QOR_UpdateResourceBackground::kListFile,
          *engine::Zlib::deflate(engine::asBytes(listLine("bg.bin", "level file") + ",lv1\n")));
    // bg.bin is on the main list as well, with the same md5 as on the background list, which is
    // why the updater does not fetch it here.
    serve({{"x.txt", "changed"}, {"bg.bin", "level file"}});
    startUpdate();
    ASSERT_TRUE(runUntil([&] { return entered(); }));
    EXPECT_EQ(local("x.txt"), "changed");
    EXPECT_EQ(fileRequests("bg.bin"), 0);
    // A file left to the background does not hold the version back, unlike one whose download
    // failed.
    EXPECT_EQ(local("version.bytes"), "105");
    EXPECT_TRUE(FileVersionManager::modelUpdateListDic.contains("bg.bin"));
    EXPECT_EQ(QOR_UpdateResourceBackground::totalIndexs, 1);
}

}  // namespace
