/*
 * Checks the background download of level packs: fetching a compressed list, comparing it with the
 * local records, downloading missing files in level order and recording the finish. The fixture
 * writes packs and their list to the test server, captures the events sent to scripts and pumps
 * loader and frame timers by hand. A usual run is serve, init, wait for the comparison, resume,
 * then wait for the end, because a comparison that finds missing files leaves the download paused.
 * Progress lives in static fields shared with the update utility, so each test starts by resetting
 * them.
 */
#include "resources/QOR_UpdateResourceBackground.h"

#include <gtest/gtest.h>

#include "core/QOR_FrameTimerManager.h"
#include "engine/codec/Md5.h"
#include "engine/codec/Zlib.h"
#include "resources/FileVersionManager.h"
#include "resources/UpdateSceneFixture.h"

namespace {

using Background = QOR_UpdateResourceBackground;
using Behaviour = testsupport::TestHttpServer::Behaviour;
using Util = QOR_AutoUpdateUtil;

std::string md5Of(std::string_view content) {
    return engine::Md5::hex(engine::asBytes(content));
}

struct Pack {
    std::string file;
    std::string content;
    std::string level;
};

// The level packs of a client that does not hold every resource, against a server at resource
// version 105, driven by hand: the loader and the frame timers are pumped each frame.
class BackgroundTest : public updatescene::UpdateSceneTest {
  protected:
    void SetUp() override {
        // The base fixture goes first; the values below then replace whatever it set. Version 105
        // is what a finished run writes into its marker file.
        UpdateSceneTest::SetUp();
        Background::reset();
        Util::isIgnoreUpdateBgResource = false;
        Util::versionResourceServer = 105;
        engine::Application::setNetworkReachability(
            engine::NetworkReachability::ViaLocalAreaNetwork);
        MsgUtil::setScriptCall(
            [this](std::string_view, const engine::Value::Array& args) { events.push_back(args); });
        Util::createLocaleUpdateFile();
    }
    void TearDown() override {
        // The installed handler captures this test, so it is taken out before the fixture is gone.
        MsgUtil::setScriptCall({});
        Background::reset();
        UpdateSceneTest::TearDown();
    }

    // Builds one list row from file, md5, size and level: a.bin with "level one" becomes
    // "a.bin,<md5>,9,lv1".
    static std::string line(const Pack& pack) {
        return pack.file + "," + md5Of(pack.content) + "," + std::to_string(pack.content.size()) +
               "," + pack.level;
    }
    // Rows describe the content given here. A test that wants a file to disagree with its row
    // overwrites it afterwards. The extra text goes in unchanged, which allows malformed rows.
    void serve(const std::vector<Pack>& packs, const std::string& extra = "") {
        std::string list;
        for (const auto& pack : packs) {
            text(serverDir() / pack.file, pack.content);
            list += line(pack) + "\n";
        }
        list += extra;
        write(serverDir() / Background::kListFile, *engine::Zlib::deflate(engine::asBytes(list)));
    }
    // Enters the pack in the local dictionary without writing a file, which is enough for the
    // comparison to treat it as held.
    void present(const Pack& pack) {
        AutoUpdateVo vo;
        vo.file = pack.file;
        vo.md5 = md5Of(pack.content);
        vo.size = static_cast<std::int32_t>(pack.content.size());
        FileVersionManager::addFileToLocalDic(vo);
    }

    bool pumpUntil(const std::function<bool()>& done, double seconds = 20) {
        return runUntil(
            [&] {
                // Frame timers run before the condition is tested, so a state set by a timer is
                // seen in the same step.
                QOR_FrameTimerManager::frameHandle();
                return done();
            },
            seconds);
    }
    bool compared() {
        return pumpUntil([] { return Background::load_file_init; });
    }
    bool over() {
        return pumpUntil([] { return Util::isUpdatingBgOver; });
    }
    // The files fetched, in request order.
    std::vector<std::string> fetched() const {
        // The list request is left out and folders are cut off, so results compare against plain
        // file names.
        std::vector<std::string> names;
        for (const auto& request : server.requests()) {
            auto name = request.path.substr(request.path.rfind('/') + 1);
            if (name != Background::kListFile) names.push_back(name);
        }
        return names;
    }
    int eventsNamed(const std::string& name) const {
        int n = 0;
        // The first argument of an event is its name. The comparison yields 0 or 1, and the empty
        // check keeps args[0] valid.
        for (const auto& args : events) n += !args.empty() && args[0].asText() == name;
        return n;
    }
    std::string marker() const { return read(localDir() / Background::kOverFile); }
    // Folder of the copies that carry their md5 in the file name, used when the md5fn parameter is
    // set.
    std::filesystem::path allDir() const { return temp / "srv/ch1/MMOResources/Android_All"; }

    std::vector<engine::Value::Array> events;
};

TEST_F(BackgroundTest, DownAssetFetchesOneFileIntoLocalStorage) {
    text(serverDir() / "sub/f.bin", "file bytes");
    AutoUpdateVo vo;
    vo.file = "sub/f.bin";
    vo.md5 = md5Of("file bytes");
    auto helper = Background::DownAsset(vo);
    ASSERT_NE(helper, nullptr);
    ASSERT_TRUE(runUntil([&] { return helper->isDone(); }));
    EXPECT_EQ(read(localDir() / "sub/f.bin"), "file bytes");
    EXPECT_FALSE(engine::FileSystem::exists(QOR_HttpHelper::markerOf(localDir() / "sub/f.bin")));

    // With this parameter the request goes to "g.bin_MD5" plus the md5, while the local file stays
    // g.bin. The md5 is still that of "file bytes" and "named copy" is stored all the same, so
    // DownAsset uses it for the address and does not compare the content.
    GameConfigParams::setParam("md5fn", "1");
    text(allDir() / ("g.bin_MD5" + vo.md5), "named copy");
    vo.file = "g.bin";
    helper = Background::DownAsset(vo);
    ASSERT_TRUE(helper && runUntil([&] { return helper->isDone(); }));
    EXPECT_EQ(read(localDir() / "g.bin"), "named copy");

    vo.file = "../outside.bin";
    // A path leading out of the local folder yields null instead of a helper, so callers have to
    // test the pointer.
    EXPECT_EQ(Background::DownAsset(vo), nullptr);
}

TEST_F(BackgroundTest, TheOtherErrorHandlerSkipsAFileOnlyAfterThreeFailures) {
    const std::string missing = "file://" + (temp / "nowhere.bin").string();
    for (int failure = 1; failure <= 3; ++failure) {
        int handled = 0;
        // The callback writes to a variable of this loop pass, so the pass must wait for it before
        // ending. Counting after the handler ensures its changes are visible once the wait is
        // over.
        auto failed = LoadRequest::ErrorDelegate::withKey(
            engine::DelegateKey::named(&handled, "failed"), [&handled](LoadRequest& request) {
                Background::onFileErrorAfterRetries(request);
                ++handled;
            });
        LoadManager::getInstance().LoadTxt(missing, {}, {}, failed, {}, 2, true);
        ASSERT_TRUE(runUntil([&] { return handled == 1; })) << failure;
        // Failures one and two keep the index at 0, so the same file stays current; the third
        // moves on to index 1. The count is kept per address, which is why each pass loads the
        // same one.
        EXPECT_EQ(Background::currentIndex, failure < 3 ? 0 : 1) << failure;
        EXPECT_EQ(Background::errorDic.begin()->second, failure);
    }
    EXPECT_EQ(Background::skippedCount, 1);
}

TEST_F(BackgroundTest, LevelsAreFetchedInOrderAndTheFinishIsRecorded) {
    // Only a, d and b qualify. Level 100 is left out, here.bin is already held, and "lv01", "lv+2"
    // and "lv0" do not count as levels although they contain digits.
    const std::vector<Pack> packs = {
        {"b.bin", "level two", "lv2"},    {"a.bin", "level one", "lv1"},
        {"c.bin", "never", "lv100"},      {"here.bin", "already", "lv1"},
        {"d.bin", "also one", "lv1"},     {"e.bin", "not a level", "lv01"},
        {"f.bin", "not a level", "lv+2"}, {"g.bin", "not a level", "lv0"}};
    serve(packs, "broken,line\n\n");
    present(packs[3]);
    Background::init();
    ASSERT_TRUE(compared());
    EXPECT_EQ(Background::totalIndexs, 3);
    // The extra text holds a malformed row and an empty one, and just the malformed one is logged.
    EXPECT_EQ(countLogged("分包列表行格式错误"), 1);
    // Compared but paused until the game resumes it.
    EXPECT_TRUE(fetched().empty());

    Background::onConfirmContinue2();
    ASSERT_TRUE(over());
    // Level one comes before level two although b.bin is listed first; within a level the list
    // order stays, so a precedes d.
    EXPECT_EQ(fetched(), (std::vector<std::string>{"a.bin", "d.bin", "b.bin"}));
    EXPECT_EQ(read(localDir() / "b.bin"), "level two");
    EXPECT_TRUE(FileVersionManager::isExistFileInSd({0, 0, "a.bin", md5Of("level one"), 9, "", 0}));
    // The marker holds the server's resource version, which a later start compares with its own.
    EXPECT_EQ(marker(), "105");
    EXPECT_EQ(read(localDir() / Util::loadBgOverOnceFile), "0");
    EXPECT_NE(read(Util::localeAllFile()).find("b.bin," + md5Of("level two")), std::string::npos);

    ASSERT_EQ(eventsNamed("ON_RESOURCES_DOWNLOAD_PROGRESS"), 3);
    // The completion event is last, so the final progress event is second to last. The count
    // asserted above keeps this index in range.
    const auto& last = events[events.size() - 2];
    EXPECT_DOUBLE_EQ(last[1].asFloat(), 1.0);
    std::int64_t all = 0;
    for (const auto& pack : packs) all += static_cast<std::int64_t>(pack.content.size());
    // All eight packs count, 71 bytes in total (9 + 9 + 5 + 7 + 8 + 3 * 11), although 26 were
    // fetched. Packs that need no download are treated as loaded, so progress can reach 1.0.
    EXPECT_EQ(last[2].asInt(), all);
    EXPECT_EQ(last[3].asInt(), all);
    EXPECT_EQ(events.back()[0].asText(), "COMPLETE_RESOURCES_DOWNLOAD");
}

TEST_F(BackgroundTest, NothingMissingFinishesAtOnceWithTheMarker) {
    const std::vector<Pack> packs = {{"a.bin", "one", "lv1"}, {"b.bin", "two", "lv3"}};
    serve(packs);
    for (const auto& pack : packs) present(pack);
    Background::init();
    ASSERT_TRUE(compared());
    // Finished without a resume: with nothing to fetch, the pause is not waited on.
    EXPECT_TRUE(Util::isUpdatingBgOver);
    EXPECT_EQ(Background::totalIndexs, 0);
    EXPECT_EQ(eventsNamed("COMPLETE_RESOURCES_DOWNLOAD"), 1);
    EXPECT_EQ(marker(), "105");
    EXPECT_TRUE(fetched().empty());
}

TEST_F(BackgroundTest, FinishMarkerSkipsTheWorkOnlyWithTheSampleFilesPresent) {
    struct Case {
        const char* name;
        const char* marker;
        int samples;
        bool compares;
    };
    const Case cases[] = {
        {"current marker, samples here", "105", 2, false},
        {"current marker, one sample missing", "105", 1, true},
        {"older marker", "104", 2, true},
    };
    serve({{"a.bin", "one", "lv1"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Background::reset();
        Util::isUpdatingBgOver = false;
        server.clearRequests();
        // Sample files of the row before would otherwise remain, and the row with one sample would
        // find two.
        std::filesystem::remove_all(localDir());
        text(localDir() / Background::kOverFile, c.marker);
        for (int i = 0; i < c.samples; ++i) text(localDir() / Background::kSampleFiles[i], "map");
        Background::init();
        // The result is ignored on purpose: when the marker is accepted the flag stays down and
        // the wait runs its full second.
        pumpUntil([&] { return Background::load_file_init; }, 1);
        EXPECT_EQ(serverRequestsFor(Background::kListFile) > 0, c.compares);
        EXPECT_EQ(Background::load_file_init, c.compares);
        if (!c.compares) EXPECT_TRUE(Util::isUpdatingBgOver && Util::isInitModelLoad);
    }
}

TEST_F(BackgroundTest, LevelListIsTriedTwentyOneTimesApart) {
    for (bool errorPage : {false, true}) {
        SCOPED_TRACE(errorPage ? "error page" : "404");
        Background::reset();
        server.clearRequests();
        // This text is not compressed data, so in the second pass the request succeeds but its
        // content cannot be used. Both kinds of failure must use up attempts.
        text(serverDir() / Background::kListFile, "<html>busy</html>");
        if (!errorPage)
            server.setBehaviour("/ch1/MMOResources/Android/update_later.bytes",
                                Behaviour::fail(404));
        Background::init();
        int framesWithTwo = 0;
        for (int i = 0; i < 2000 && serverRequestsFor(Background::kListFile) < 2; ++i) {
            // The condition cannot hold, so each round ends at its short time limit. More than
            // five rounds before the second request show that the retry waits instead of following
            // at once.
            pumpUntil([] { return false; }, 0.001);
            ++framesWithTwo;
        }
        EXPECT_GT(framesWithTwo, 5);
        ASSERT_TRUE(pumpUntil([&] { return countLogged("加载update_later失败超次数") > 0; }, 30));
        EXPECT_EQ(serverRequestsFor(Background::kListFile), Background::kListAttempts);
        EXPECT_FALSE(Background::load_file_init);
        // The next pass waits for the same message and would end at once if the old line were
        // still there.
        log.lines.clear();
        server.setBehaviour("/ch1/MMOResources/Android/update_later.bytes", Behaviour{});
    }
}

TEST_F(BackgroundTest, PauseResumeConfirmAndCancel) {
    serve({{"a.bin", "one", "lv1"}, {"b.bin", "two", "lv1"}});
    Background::init();
    ASSERT_TRUE(compared());

    // Confirming alone does not lift the pause.
    Background::onConfirm();
    EXPECT_TRUE(staysFalse([&] { return !fetched().empty(); }, 5));
    Background::onCancel();
    // After a cancel the first continue just clears the cancel flag. It takes the second one,
    // further down, to start the download.
    Background::onConfirmContinue();
    EXPECT_FALSE(Background::is2gCancel);
    EXPECT_TRUE(staysFalse([&] { return !fetched().empty(); }, 5));

    Background::onConfirmContinue();
    // The file in flight still arrives; nothing after it starts.
    Background::pauseToUpdate();
    ASSERT_TRUE(pumpUntil([] { return Background::currentIndex == 1; }));
    EXPECT_TRUE(staysFalse([&] { return fetched().size() > 1; }, 5));
    EXPECT_FALSE(Util::isUpdatingBgOver);

    Background::onConfirmContinue2();
    ASSERT_TRUE(over());
    // The resume picks up at the second file; a.bin is not requested again.
    EXPECT_EQ(fetched().size(), 2u);
}

TEST_F(BackgroundTest, SkippedFileLeavesNoMarkerAndIsComparedAgain) {
    for (bool wrongBytes : {false, true}) {
        SCOPED_TRACE(wrongBytes ? "wrong bytes" : "404");
        Background::reset();
        resetGame();
        SceneData::serverRootPath = "ch1";
        std::filesystem::remove_all(localDir());
        Util::createLocaleUpdateFile();
        server.clearRequests();
        serve({{"a.bin", "one", "lv1"}, {"bad.bin", "right", "lv1"}});
        if (wrongBytes) {
            // "wrong" and "right" are both five bytes long, so the size agrees with the row and
            // the md5 alone tells them apart.
            text(serverDir() / "bad.bin", "wrong");
        } else {
            server.setBehaviour("/ch1/MMOResources/Android/bad.bin", Behaviour::fail(404));
        }
        Background::init();
        ASSERT_TRUE(compared());
        Background::onConfirmContinue2();
        ASSERT_TRUE(over());
        // Completion is announced even though a file was skipped. What differs is the record: with
        // no marker and no dictionary entry, bad.bin still counts as missing at the next
        // comparison.
        EXPECT_EQ(eventsNamed("COMPLETE_RESOURCES_DOWNLOAD"), 1);
        EXPECT_EQ(read(localDir() / "a.bin"), "one");
        EXPECT_FALSE(engine::FileSystem::exists(localDir() / "bad.bin"));
        EXPECT_FALSE(FileVersionManager::allFilesDic.contains("bad.bin"));
        EXPECT_FALSE(engine::FileSystem::exists(localDir() / Background::kOverFile));
        EXPECT_FALSE(engine::FileSystem::exists(localDir() / Util::loadBgOverOnceFile));
        events.clear();
        server.setBehaviour("/ch1/MMOResources/Android/bad.bin", Behaviour{});
    }
}

TEST_F(BackgroundTest, LocalListIsRewrittenEveryFiftyFiles) {
    std::vector<Pack> packs;
    for (int i = 0; i < 120; ++i)
        packs.push_back({"f" + std::to_string(i), std::to_string(i), "lv1"});
    serve(packs);
    Background::init();
    ASSERT_TRUE(compared());
    Background::onConfirmContinue2();
    // Caught exactly at the first rewrite: f0 to f49 are done, so f49 is the newest entry the list
    // must hold.
    ASSERT_TRUE(pumpUntil([] { return Background::currentIndex == 50; }, 60));
    EXPECT_EQ(countLogged("把下载下来的分包资源写入到Update.txt"), 1);
    EXPECT_NE(read(Util::localeAllFile()).find("f49,"), std::string::npos);
    ASSERT_TRUE(over());
    // Rewritten after 50 and 100 files and once more at the end for the remaining 20.
    EXPECT_EQ(countLogged("把下载下来的分包资源写入到Update.txt"), 3);
}

TEST_F(BackgroundTest, RefreshKeepsOnlyWhatIsStillMissing) {
    // Sizes are 3, 4 and 5 bytes, distinct so that each sum below can come from one set of files.
    const std::vector<Pack> packs = {
        {"a.bin", "one", "lv1"}, {"b.bin", "two!", "lv1"}, {"c.bin", "three", "lv2"}};
    serve(packs);
    Background::init();
    ASSERT_TRUE(compared());
    present(packs[1]);
    Background::refreshResourceInBg();
    EXPECT_EQ(Background::totalIndexs, 2);
    EXPECT_EQ(Background::currentUpdateList.back().file, "c.bin");
    // Still missing are a and c, 3 + 5 = 8 bytes, while the 4 bytes of b move to the loaded side.
    // Nothing was downloaded, so the current size stays 0 and progress is 4 of 12, about 33.3
    // percent.
    EXPECT_EQ(Background::_totalLoadSize, 8);
    EXPECT_EQ(Background::_loaderSize, 4);
    EXPECT_EQ(Background::_currentLoadSize, 0);
    EXPECT_FLOAT_EQ(Background::currentProgress(), 100.0f * 4 / 12);
}

}  // namespace
