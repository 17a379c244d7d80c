/*
 * Drives the asset loader through its whole path: a request waits, starts when its class has room,
 * finishes into asset_map, runs its callbacks and is released later. The fixture supplies
 * temporary files, a local server, a clock moved with advance() and a Caller that records
 * callbacks as text. pump() and pumpAll() move the loader on, so a test that does not pump can
 * inspect the queues while nothing completes. Later tests cover the log hook, synchronous loads,
 * the bundle manifest and the choice between local and server paths.
 */
#include <gtest/gtest.h>

#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/MainLoop.h"
#include "engine/storage/FileSystem.h"
#include "resources/LoaderFixture.h"
#include "ui/TipDialog.h"

namespace {

using loader::Caller;
using loader::LoaderTest;
using loader::textBundle;
using Type = LoadFileType;

TEST_F(LoaderTest, SlashedAndPlainNamesShareOneLoadWithTheLastKeepTimeAndTheFirstPriority) {
    write(temp / "a/b.txt", "hello");
    Caller second;
    const std::string url = fileUrl("a/b.txt");
    // The leading slash is stripped, so this and the next call name the same resource and join
    // into one request. Its priority stays 3 from this call, while the keep time becomes 11 from
    // the next.
    loader().Load(Type::TXT, "/" + url, caller.onDone(), {}, 3, {}, {}, 7, true);
    loader().Load(Type::TXT, url, second.onDone(), {}, 9, {}, {}, 11, true);
    ASSERT_EQ(loadingNames().size(), 1u);
    EXPECT_EQ(loader().loading[0]->priority, 3);
    EXPECT_EQ(loader().loading[0]->keepTime(), 11);
    pumpAll();
    // Both callers are told the name without the slash, whichever form they asked with.
    EXPECT_EQ(caller.events, std::vector<std::string>{"done " + url});
    EXPECT_EQ(second.events, std::vector<std::string>{"done " + url});
    auto result = loader().getResource(url, "t");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result->text, "hello");
    EXPECT_EQ(result->keepTime(), 11);
}

TEST_F(LoaderTest, ACachedValidNameCompletesInsideTheCall) {
    write(temp / "c.txt", "c");
    const std::string url = fileUrl("c.txt");
    loader().LoadTxt(url, {}, {}, {}, {}, 2, true);
    pumpAll();
    ASSERT_TRUE(loader().hasResource(url));

    Caller cached;
    loader().LoadTxt(url, cached.onDone(), {}, {}, {}, 2, true);
    // Checked without a pump in between, so the completion must have run inside LoadTxt itself.
    EXPECT_EQ(cached.events, std::vector<std::string>{"done " + url});
    EXPECT_TRUE(loader().waitForLoading.empty());
    EXPECT_TRUE(loader().loading.empty());
    // Without a completion nothing happens, and nothing is borrowed.
    loader().LoadTxt(url, {}, {}, {}, {}, 2, true);
    EXPECT_FALSE(loader().asset_map.at(url)->haveEle());
}

TEST_F(LoaderTest, EmptyNamesAndTheBareAudioFolderAreRefused) {
    // Stripping the slashes leaves an empty name. The request is dropped without a callback, so
    // not even the failure delegate tells the caller.
    loader().Load(Type::TXT, "///", caller.onDone(), {}, 2, caller.onFail(), {}, 0, false);
    loader().LoadAudio("audio/", caller.onDone(), {}, caller.onFail(), {}, 2);
    EXPECT_TRUE(loader().waitForLoading.empty());
    EXPECT_TRUE(loader().loading.empty());
    EXPECT_TRUE(caller.events.empty());
    EXPECT_EQ(logged("加载空音效"), 1);
}

TEST_F(LoaderTest, TypedEntriesUseTheirKindKeepTimeAndAddressing) {
    struct Case {
        std::function<void(LoadManager&, const std::string&)> entry;
        Type kind;
        float keepTime;
        bool isReal;
    };
    auto none = LoadRequest::DownCompleteDelegate{};
    // Each row gives an entry point with the kind, keep time and addressing its request must
    // carry. Entries that take no keep time use 0, except audio, which uses 10. LoadJson sets
    // isReal by itself, while LoadMpt, LoadTxt, LoadLua and LoadSceneBundle take it as their last
    // argument.
    const Case cases[] = {
        {[&](LoadManager& l, auto& u) { l.LoadImg(u, none, {}, {}, {}, 2, 4); }, Type::IMG, 4,
         false},
        {[&](LoadManager& l, auto& u) { l.LoadModuleResource(u, none, {}, {}, {}, 2, 6); },
         Type::ATLAS, 6, false},
        {[&](LoadManager& l, auto& u) { l.LoadMap(u, none, {}, {}, {}, 2, 8); }, Type::MAP, 8,
         false},
        {[&](LoadManager& l, auto& u) { l.LoadOnBackGround(u, none, {}, {}, {}, 2, 1); },
         Type::BACK_B, 1, false},
        {[&](LoadManager& l, auto& u) { l.LoadAudio(u, none, {}, {}, {}, 2); }, Type::AUDIO, 10,
         false},
        {[&](LoadManager& l, auto& u) { l.LoadMpt(u, none, {}, {}, {}, 2, true); }, Type::BINARY, 0,
         true},
        {[&](LoadManager& l, auto& u) { l.LoadBackGround(u, none, {}, {}, {}, 2); }, Type::BINARY,
         0, false},
        {[&](LoadManager& l, auto& u) { l.LoadTxt(u, none, {}, {}, {}, 2, true); }, Type::TXT, 0,
         true},
        {[&](LoadManager& l, auto& u) { l.LoadLua(u, none, {}, {}, {}, 2, false); }, Type::LUA, 0,
         false},
        {[&](LoadManager& l, auto& u) { l.LoadJson(u, none, {}, {}, {}, 2); }, Type::JSON, 0, true},
        {[&](LoadManager& l, auto& u) { l.LoadFont(u, none, {}, {}, {}, 2); }, Type::FONT, 0,
         false},
        {[&](LoadManager& l, auto& u) { l.LoadSceneBundle(u, none, {}, {}, {}, 2, 5, true); },
         Type::BUNDLE, 5, true},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A name of its own for each case, so no request is joined to an earlier one and
        // pendingNamed finds the right one.
        const std::string name = "x/n" + std::to_string(i++);
        c.entry(loader(), name);
        auto request = pendingNamed(name);
        ASSERT_TRUE(request) << name;
        EXPECT_EQ(request->fileType, c.kind) << name;
        EXPECT_EQ(request->keepTime(), c.keepTime) << name;
        EXPECT_EQ(request->isReal(), c.isReal) << name;
    }
}

TEST_F(LoaderTest, WaitingRequestsAreOrderedByTheExchangeSort) {
    // The bundle class takes one load at a time: the first occupies it.
    loader().Load(Type::BUNDLE, fileUrl("busy"), {}, {}, 1, {}, {}, 0, true);
    loader().Load(Type::BUNDLE, "A", {}, {}, 2, {}, {}, 0, true);
    loader().Load(Type::BUNDLE, "B", {}, {}, 2, {}, {}, 0, true);
    loader().Load(Type::BUNDLE, "C", {}, {}, 5, {}, {}, 0, true);
    // Appending C to A, B compares A (2) with C (5) and swaps them, which gives C, B, A. B and A
    // are equal and stay as they are, so the later request ends up first: the order among equals
    // is not the order of arrival.
    EXPECT_EQ(waitingNames(), (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(LoaderTest, ManyWaitingRequestsKeepTheExchangeSortOrder) {
    loader().Load(Type::BUNDLE, fileUrl("busy"), {}, {}, 1, {}, {}, 0, true);
    std::vector<std::pair<int, std::string>> reference;
    // A fixed seed makes the same 300 priorities in each run.
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The shift leaves at most 65535, so the cast cannot go negative and the priority lies in
        // 0 to 5. The first round gives 52332, and 52332 % 6 is 0.
        const int priority = static_cast<int>(seed >> 16) % 6;
        const std::string name = "r" + std::to_string(i);
        loader().Load(Type::BUNDLE, name, {}, {}, priority, {}, {}, 0, true);
        reference.emplace_back(priority, name);
        // Sorted again after each insertion, as the loader does. The sort is not stable, so
        // sorting once at the end could leave requests of equal priority in another order.
        for (std::size_t a = 0; a < reference.size(); ++a) {
            for (std::size_t b = a + 1; b < reference.size(); ++b) {
                if (reference[a].first < reference[b].first) std::swap(reference[a], reference[b]);
            }
        }
    }
    std::vector<std::string> expected;
    for (const auto& [priority, name] : reference) expected.push_back(name);
    EXPECT_EQ(waitingNames(), expected);
}

TEST_F(LoaderTest, EachClassHasItsLimitAndPicturesAreSpaced) {
    for (int i = 0; i < 5; ++i) {
        write(temp / ("t" + std::to_string(i) + ".txt"), "t");
        loader().LoadTxt(fileUrl("t" + std::to_string(i) + ".txt"), {}, {}, {}, {}, 2, true);
    }
    // Four texts may load at once, so the fifth waits.
    EXPECT_EQ(loadingNames().size(), 4u);
    EXPECT_EQ(waitingNames().size(), 1u);
    // A picture belongs to another class and starts meanwhile.
    write(temp / "p1.png", results::pngBytes());
    write(temp / "p2.png", results::pngBytes());
    loader().Load(Type::IMG, fileUrl("p1.png"), {}, {}, 2, {}, {}, 0, true);
    loader().Load(Type::IMG, fileUrl("p2.png"), {}, {}, 2, {}, {}, 0, true);
    // Four texts plus the first picture. The second picture waits behind the fifth text, at index
    // 1.
    EXPECT_EQ(loadingNames().size(), 5u);
    ASSERT_EQ(waitingNames().size(), 2u);
    EXPECT_EQ(waitingNames()[1], fileUrl("p2.png"));

    // Bounded, so a picture that never arrives fails the assertion below instead of looping
    // forever.
    for (int i = 0; i < 50 && !loader().asset_map.contains(fileUrl("p1.png")); ++i) pump();
    ASSERT_TRUE(loader().asset_map.contains(fileUrl("p1.png")));
    // Within 0.05 s of the first picture's end the second still waits.
    pump();
    EXPECT_EQ(waitingNames(), std::vector<std::string>{fileUrl("p2.png")});
    // 0.06 s is just past the 0.05 s gap between pictures, so the next pump may start the second
    // one.
    advance(0.06);
    pump();
    EXPECT_TRUE(waitingNames().empty());
}

TEST_F(LoaderTest, TheFirstStartRegistersThePumpInTheDefaultTimers) {
    auto group = QOR_FrameTimerManager::getInstance("default");
    auto pump = QOR_FrameTimer::OnTick0::bind(&loader(), &LoadManager::OnFrame);
    // The loader exists but has started nothing yet, so no timer entry is there.
    EXPECT_FALSE(group->hasFunction(pump));
    write(temp / "x.txt", "x");
    loader().LoadTxt(fileUrl("x.txt"), caller.onDone(), {}, {}, {}, 2, true);
    ASSERT_TRUE(group->hasFunction(pump));
    EXPECT_EQ(group->itemAt(0).name, "OnFrame_load");
    // Waits for the read itself, so the two ticks below only have to process a finished file.
    loader().loading[0]->wwwObj()->waitForCompletion(10);
    // Ticks the timer group instead of calling the loader, so the completion can only come through
    // the registered pump.
    QOR_FrameTimerManager::frameHandle();
    QOR_FrameTimerManager::frameHandle();
    EXPECT_EQ(caller.events.size(), 1u);
}

TEST_F(LoaderTest, ABackgroundFileHoldsBackOtherKindsOfItsName) {
    onServer("x", textBundle("x"));
    loader().LoadOnBackGround("x", {}, {}, {}, {}, 2, 0);
    // The same name is already on its way as a background file, so this request is parked in
    // delayLoading instead of being joined to it.
    loader().LoadImg("x", caller.onDone(), {}, {}, {}, 2, 5);
    EXPECT_EQ(loader().delayLoading.size(), 1u);
    EXPECT_EQ(logged("延迟加载2:x"), 1);
    pumpAll();
    ASSERT_TRUE(loader().asset_map.contains("x"));
    // The finished background result still occupies the name, so the picture request stays parked
    // until that result is released.
    EXPECT_EQ(loader().delayLoading.size(), 1u);
    // Keep time 0: the next release pass lets it go, and the held-back request moves on.
    advance(1.5);
    loader().OnFrame();
    EXPECT_FALSE(loader().asset_map.contains("x"));
    EXPECT_TRUE(loader().delayLoading.empty());
    EXPECT_EQ(logged("延迟的开始加载了:x"), 1);
    // The pass only moves the request to the waiting list; starting it is left to later pumps.
    ASSERT_EQ(waitingNames(), std::vector<std::string>{"x"});
    EXPECT_EQ(loader().waitForLoading[0]->fileType, Type::IMG);
    pumpAll();
    EXPECT_EQ(caller.events, std::vector<std::string>{"done x"});
}

TEST_F(LoaderTest, RemoveLoadWithdrawsAWaitingRequestButNotOneInFlight) {
    write(temp / "b1", textBundle("b1"));
    loader().Load(Type::BUNDLE, fileUrl("b1"), caller.onDone(), {}, 2, {}, {}, 0, true);
    // Bundles load one at a time, so this one stays waiting behind b1.
    loader().Load(Type::BUNDLE, "waiting", caller.onDone(), {}, 2, {}, {}, 0, true);
    loader().removeLoad("/waiting", caller.onDone());
    EXPECT_TRUE(waitingNames().empty());
    // A started load is not stopped. Only its callback is removed, so the result still reaches the
    // cache but nobody is told.
    loader().removeLoad(fileUrl("b1"), caller.onDone());
    ASSERT_EQ(loadingNames().size(), 1u);
    pumpAll();
    EXPECT_TRUE(caller.events.empty());
    EXPECT_TRUE(loader().asset_map.contains(fileUrl("b1")));
}

TEST_F(LoaderTest, TheReleasePassFreesUnownedResultsAfterTheirKeepTimeExceptShared) {
    // Results are put into asset_map by hand, so the release pass is tested without any load.
    for (const char* name : {"effects/texture/glow_185", "kept", "gone"}) {
        auto result = std::make_shared<LoadParam>();
        result->url = name;
        result->fileType = Type::BACK_B;
        result->keepTime(std::string(name) == "kept" ? 30 : 0);
        loader().asset_map[name] = result;
    }
    auto borrowed = std::make_shared<LoadParam>();
    borrowed->fileType = Type::BACK_B;
    borrowed->keepTime(0);
    loader().asset_map["borrowed"] = borrowed;
    // Borrowing under a name gives the result an owner, which protects it although its keep time
    // is 0. The slash is stripped here too.
    loader().getResource("/borrowed", "Thing");
    // Two seconds pass the keep time of 0 but not the 30 of "kept", so only "gone" is released.
    // The glow texture has no owner and no keep time left, yet stays because it is shared.
    advance(2);
    EXPECT_EQ(loader().onCheckDispose(false), 1);
    EXPECT_FALSE(loader().hasResource("gone"));
    EXPECT_TRUE(loader().hasResource("kept"));
    EXPECT_TRUE(loader().hasResource("borrowed"));
    EXPECT_TRUE(loader().hasResource("effects/texture/glow_185"));
    // true skips the keep time, but the kind filter still applies and no result here is a picture.
    EXPECT_EQ(loader().onCheckDispose(true, {Type::IMG}), 0);
    // Of the three left, "kept" goes although its time is not up; the borrowed and the shared one
    // remain.
    EXPECT_EQ(loader().onCheckDispose(true, {Type::BACK_B}), 1);
}

TEST_F(LoaderTest, AFailedLoadRunsTheErrorCallbacksLastFirstAndCachesNothing) {
    server.setBehaviour("/missing.txt", testsupport::TestHttpServer::Behaviour::fail(404));
    // Sits between two recording callbacks, to show that an exception in one does not keep the
    // others from running.
    auto throwing =
        LoadRequest::ErrorDelegate::withKey(engine::DelegateKey::named(this, "throws"),
                                            [](LoadRequest&) { throw std::runtime_error("boom"); });
    const std::string url = server.url("missing.txt");
    loader().LoadTxt(url, caller.onDone(), {}, caller.onFail(), {}, 2, true);
    loader().LoadTxt(url, caller.onOther(), {}, throwing, {}, 2, true);
    loader().LoadTxt(url, caller.onOther(), {}, caller.onFailToo(), {}, 2, true);
    pumpAll();
    // The callbacks run in reverse order of adding: failed2, then the throwing one, then failed.
    EXPECT_EQ(caller.events, (std::vector<std::string>{"failed2 " + url, "failed " + url}));
    EXPECT_FALSE(loader().hasResource(url));
    EXPECT_TRUE(LoadManager::m_DownloadingErrors.contains(url));
    // onOther was passed twice for the same request, and the second time is logged as a duplicate.
    EXPECT_EQ(logged("添加了同样的回调"), 1);
}

TEST_F(LoaderTest, TheLogHookSendsTenReportsAndOpensOneQuitBoxOnAFullDisk) {
    inPackage(TipDialog::kBundle,
              loader::packed(TipDialog::kBundle,
                             {{TipDialog::kAsset,
                               engine::AssetKind::Prefab,
                               results::textBytes(R"({"name": "vexacommontipspanel"})"),
                               {}}}));
    // The text alternates between a source line and its translation, so the box below must show
    // "Full" and "Quit".
    TextMgr::reloadUITranslation(
        engine::asBytes("退出\nQuit\n存储空间已满，请保留足够的空间\nFull\n"));
    // A frame has to run before the box can be found.
    auto openBox = [] {
        engine::MainLoop::runFrame();
        auto* object = engine::GameObject::find("TipDialog");
        return object ? object->getComponent<TipDialog>() : nullptr;
    };
    // The call is made for its effect: from here on the loader exists and its log hook is
    // listening.
    loader();
    engine::Log::info("plain line");
    EXPECT_EQ(LoadManager::totalErrorSend, 0u);
    // A warning is reported because its text contains "Exception"; the plain info line above was
    // not.
    engine::Log::warning("an Exception in a warning");
    EXPECT_EQ(LoadManager::totalErrorSend, 1u);
    EXPECT_FALSE(TipDialog::IsOpen());

    engine::Log::error("Disk full: write failed");
    TipDialog* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->dialogTip, "Full");
    EXPECT_EQ(box->btnLabel1, "Quit");
    EXPECT_EQ(box->btnLabel2, QOR_Language::getValue(10016));
    EXPECT_EQ(box->btnNum, 0);
    // A second full disk while the box is open leaves that box as it is.
    engine::Log::error("Disk full again");
    EXPECT_EQ(openBox(), box);
    EXPECT_FALSE(box->isDestroying());

    box->btnCallBack1();
    EXPECT_TRUE(engine::Application::isQuitRequested());
    // The box must be gone before the last check, which expects that no new one opens.
    TipDialog::destory();
    engine::MainLoop::runFrame();
    for (int i = 0; i < 10; ++i) engine::Log::error("e");
    // Three reports were sent before the loop, so ten more would make 13; the count stops at 10.
    EXPECT_EQ(LoadManager::totalErrorSend, 10u);
    engine::Log::error("Disk full past the reports");
    EXPECT_FALSE(TipDialog::IsOpen()) << "past ten reports the hook opens nothing";
    TextMgr::reset();
}

TEST_F(LoaderTest, TheOutLogAidWritesUnderStorageAndEmptiesItsList) {
    engine::Application::setStorageFolder(temp / "files");
    std::vector<std::string> lines{"第一", "second"};
    LoadManager::woriteToFile(lines);
    // The list is taken by reference and emptied once written, so the same lines are not written
    // twice.
    EXPECT_TRUE(lines.empty());
    const auto logs = temp / "files/logs";
    ASSERT_TRUE(std::filesystem::is_directory(logs));
    const auto file = std::filesystem::directory_iterator(logs)->path();
    EXPECT_TRUE(file.filename().string().starts_with("outLog"));
    // Every entry ends with a newline, the last one included.
    EXPECT_EQ(engine::FileSystem::readAllText(file), "第一\nsecond\n");
}

TEST_F(LoaderTest, ClearResourceAlsoForgetsAssetsNobodyHolds) {
    inPackage("ui/panel", textBundle("ui/panel"));
    loader().LoadSync(Type::ATLAS, "ui/panel", caller.onDone(), {}, caller.onFail(), 5);
    auto result = loader().getResource("ui/panel", "t");
    ASSERT_TRUE(result && result->assetbundle);
    // A weak pointer does not keep the asset alive, so it shows whether anything else still holds
    // it.
    std::weak_ptr<engine::Asset> notes = result->assetbundle->load("notes");
    ASSERT_FALSE(notes.expired());
    // Returned first, so the result has no owner left when clearResource runs.
    loader().returnResource(result, "t");
    loader().clearResource();
    EXPECT_TRUE(notes.expired());
    EXPECT_EQ(logged("clearResource"), 1);
}

TEST_F(LoaderTest, LoadSyncReadsALocalBundleAndCompletesAlsoWhenTheReadFails) {
    inPackage("ui/panel", textBundle("ui/panel"));
    loader().LoadSync(Type::ATLAS, "ui/panel", caller.onDone(), {}, caller.onFail(), 5);
    // There is no pump before this check: LoadSync completes before it returns.
    EXPECT_EQ(caller.events, std::vector<std::string>{"done ui/panel"});
    auto result = loader().getResource("ui/panel", "t");
    ASSERT_TRUE(result && result->assetbundle);
    EXPECT_EQ(result->keepTime(), 5);

    inPackage("ui/broken", results::textBytes("not a bundle"));
    loader().LoadModuleSync("ui/broken", caller.onDone(), {}, caller.onFail(), 60);
    // The completion runs even though the bytes are no bundle, and nothing is cached. A caller of
    // the synchronous entries has to check getResource and must not take the completion as
    // success.
    EXPECT_EQ(caller.events.back(), "done ui/broken");
    EXPECT_FALSE(loader().hasResource("ui/broken"));
    EXPECT_EQ(logged("资源未成功加载:ui/broken"), 1);
}

}  // namespace

namespace {

// An empty component, needed because a routine is started on a component.
struct ManifestStarter : engine::Component {};

class ManifestTest : public LoaderTest {
  protected:
    void SetUp() override {
        LoaderTest::SetUp();
        // The routine is stepped by the main loop, so the loop is reset before and after each test
        // to keep leftover routines out.
        engine::MainLoop::reset();
        engine::BundleManifest manifest(
            std::map<std::string, std::vector<std::string>>{{"scene/a", {"dep/d1"}}});
        // Stored under "Android", the name that Initialize requests.
        inPackage("Android", *engine::BundlePacker::packManifest("Android", manifest));
    }
    void TearDown() override {
        engine::MainLoop::reset();
        LoaderTest::TearDown();
    }
};

TEST_F(ManifestTest, TheRoutineLoadsTheManifestDirectlyThenQueuesTheGlowBundle) {
    auto* starter = engine::GameObject::create("starter")->addComponent<ManifestStarter>();
    starter->startRoutine(loader().loadManifest());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!LoadManager::m_AssetBundleManifest && std::chrono::steady_clock::now() < deadline) {
        // Only the main loop runs here, not the loader's pump, so the manifest must come from the
        // routine itself.
        engine::MainLoop::runFrame();
    }
    ASSERT_TRUE(LoadManager::m_AssetBundleManifest);
    EXPECT_EQ(LoadManager::m_AssetBundleManifest->allDependencies("scene/a"),
              std::vector<std::string>{"dep/d1"});
    EXPECT_EQ(logged("manifest加载完成2"), 1);
    EXPECT_TRUE(pendingNamed("effects/texture/glow_185"));
    // A second run finds the manifest present, logs that and does not load it again.
    starter->startRoutine(loader().loadManifest());
    engine::MainLoop::runFrame();
    EXPECT_EQ(logged("manifest已经加载2"), 1);
}

TEST_F(ManifestTest, InitializeQueuesTheManifestAndGivesItBack) {
    loader().Initialize();
    ASSERT_TRUE(pendingNamed("Android"));
    pumpAll();
    ASSERT_TRUE(LoadManager::m_AssetBundleManifest);
    // The manifest was borrowed under "Manifest" while being read, and the count of 0 shows it was
    // given back.
    EXPECT_EQ(loader().asset_map.at("Android")->referenceCount("Manifest"), 0);
    loader().Initialize();
    EXPECT_EQ(logged("manifest已经加载"), 1);
}

TEST_F(LoaderTest, ProgressCallbacksRunWhileLoadingAndMayThrow) {
    // The delayed answer keeps the request in flight long enough for progress to be reported at
    // least once.
    server.setBehaviour("/slow.bin", testsupport::TestHttpServer::Behaviour::delay(300));
    write(temp / "srv/slow.bin", results::textBytes("slow"));
    auto throwing = LoadRequest::ProcessDelegate::withKey(
        engine::DelegateKey::named(this, "throws"),
        [](float, std::int32_t) { throw std::runtime_error("boom"); });
    loader().LoadMpt(server.url("slow.bin"), caller.onDone(), {}, {}, throwing, 2, true);
    // Joins the request above, so its progress callback runs after the throwing one and must still
    // be reached.
    loader().LoadMpt(server.url("slow.bin"), caller.onOther(), {}, {}, caller.onProgress(), 2,
                     true);
    loader().OnFrame();
    pumpAll();
    EXPECT_FALSE(caller.progress.empty());
    // Both completions arrive, so an exception in a progress callback does not end the load.
    EXPECT_EQ(caller.events.size(), 2u);
}

TEST_F(LoaderTest, AMissingAndroidLocalCopyOfADirectLoadComesFromTheServer) {
    const std::string missing = "file://" + (localDir() / "ui/a").string();
    // The part of the path below the local folder, "ui/a", is kept and placed under the server
    // address.
    EXPECT_EQ(LoadManager::checkLoadFilePath(missing), UrlManager::GetServerFilePath("ui/a"));
    EXPECT_EQ(logged("本地文件丢失，从网络加载"), 1);
    write(localDir() / "ui/b", "b");
    const std::string present = "file://" + (localDir() / "ui/b").string();
    EXPECT_EQ(LoadManager::checkLoadFilePath(present), present);
    EXPECT_EQ(LoadManager::checkLoadFilePath("files/MMOResources/Android/x"),
              "files/MMOResources/Android/x");
}

}  // namespace
