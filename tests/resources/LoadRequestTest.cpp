/*
 * Runs LoadRequest and the loader around it on real files, package content and a test HTTP server,
 * with helpers from LoaderTest. Most tests put content in place, start a load with recording
 * callbacks, pump it to the end and then compare the events with the cache, local storage and
 * version lists. The time-out tests drive a single request by hand through checkTimes() instead.
 * The manifest, host names and version lists are static, so each test sets those it depends on
 * before it starts loading.
 */
#include "resources/LoadRequest.h"

#include <gtest/gtest.h>

#include "resources/BundleOpeningRule.h"
#include "resources/LoaderFixture.h"

namespace {

using loader::LoaderTest;
using testsupport::TestHttpServer;
using Type = LoadFileType;

// Checks the request `count` times, one frame of `step` seconds apart.
int checkTimes(LoadRequest& request, int count, double step) {
    // With a count of 0 this stays kRunning. Otherwise the last check decides, even if an earlier
    // one already ended the request.
    int state = LoadRequest::kRunning;
    for (int i = 0; i < count; ++i) {
        // The clock moves before the frame begins, so each check falls into a frame that already
        // includes the step.
        engine::Time::advanceManualClock(step);
        engine::Time::beginFrame();
        state = request.Check();
    }
    return state;
}

TEST_F(LoaderTest, TimeOutsCountGameTimeAndNeedMoreThanFifteenChecks) {
    // The delayed answer keeps the download open while the manual clock jumps ahead.
    server.setBehaviour("/slow.txt", TestHttpServer::Behaviour::delay(1500));
    LoadRequest web(server.url("slow.txt"), Type::TXT, 2, true);
    web.startLoad();
    EXPECT_EQ(web.timeOut(), 60);
    // However much time passes, 15 checks never time out.
    EXPECT_EQ(checkTimes(web, 15, 10), LoadRequest::kRunning);
    // The 15 checks covered 150 seconds against a limit of 60 and still left the request running.
    // The 16th fails it without any more time passing, so both conditions have to be met.
    EXPECT_EQ(web.Check(), LoadRequest::kFailed);
    EXPECT_TRUE(web.isTimeOut);

    write(temp / "local.txt", "l");
    LoadRequest local(fileUrl("local.txt"), Type::TXT, 2, true);
    local.startLoad();
    // A file address gets 15 seconds, where the server address above got 60.
    EXPECT_EQ(local.timeOut(), 15);

    server.setBehaviour("/frozen.txt", TestHttpServer::Behaviour::delay(1500));
    LoadRequest frozen(server.url("frozen.txt"), Type::TXT, 2, true);
    // With a time scale of 0 game time stands still. The 30 checks of 10 seconds would otherwise
    // exceed both the limit of 60 and the 15 checks.
    engine::Time::setTimeScale(0);
    frozen.startLoad();
    EXPECT_EQ(checkTimes(frozen, 30, 10), LoadRequest::kRunning);
    EXPECT_FALSE(frozen.isTimeOut);
}

TEST_F(LoaderTest, ResultsAreBuiltByKind) {
    write(temp / "a.txt", "text");
    // Spaces and line ends around the JSON text are trimmed before it is stored; the space inside
    // the braces must survive.
    write(temp / "a.json", " \r\n {\"k\": 1}\n\t ");
    write(temp / "a.bin", results::textBytes("bytes"));
    write(temp / "a.png", results::pngBytes());
    // This picture is 3 wide and the PNG 2, so the width tells the two decoded files apart.
    write(temp / "a.webp", loader::webpBytes());
    write(temp / "m.png", results::pngBytes());
    write(temp / "broken.png", results::textBytes("no picture"));
    // The next three files are bundles. The requested kind decides which asset is taken out of
    // them, and the bundle itself stays attached to the result.
    write(temp / "pic",
          loader::packed("pic", {{"skin", engine::AssetKind::Texture, results::pngBytes(), {}}}));
    write(
        temp / "sound",
        loader::packed("sound", {{"hit", engine::AssetKind::AudioClip, results::wavBytes(), {}}}));
    write(temp / "model",
          loader::packed(
              "model",
              {{"hero", engine::AssetKind::Prefab, results::textBytes(results::kModel), {}}}));
    struct Case {
        const char* file;
        Type kind;
        std::function<bool(const LoadParam&)> holds;
    };
    const Case cases[] = {
        {"a.txt", Type::TXT, [](auto& r) { return r.text == "text"; }},
        {"a.json", Type::JSON, [](auto& r) { return r.text == "{\"k\": 1}"; }},
        {"a.bin", Type::BINARY, [](auto& r) { return r.byteArr == results::textBytes("bytes"); }},
        {"a.png", Type::IMG, [](auto& r) { return r.texture2d && r.texture2d->width() == 2; }},
        {"a.webp", Type::IMG, [](auto& r) { return r.texture2d && r.texture2d->width() == 3; }},
        {"m.png", Type::MAP, [](auto& r) { return r.texture2d != nullptr; }},
        {"pic", Type::IMG, [](auto& r) { return r.texture2d && r.assetbundle; }},
        {"sound", Type::AUDIO, [](auto& r) { return r.audioClip && r.assetbundle; }},
        {"model", Type::BUNDLE,
         [](auto& r) { return r.assetbundle && r.mainAsset && r.mainAsset->name() == "hero"; }},
    };
    for (const auto& c : cases) {
        loader().Load(c.kind, fileUrl(c.file), {}, {}, 2, {}, {}, 5, true);
        pumpAll();
        auto result = loader().getResource(fileUrl(c.file), "t");
        ASSERT_TRUE(result) << c.file;
        EXPECT_TRUE(c.holds(*result)) << c.file;
    }
    // A picture that does not decode is logged and leaves nothing cached.
    loader().Load(Type::IMG, fileUrl("broken.png"), caller.onDone(), {}, 2, {}, {}, 5, true);
    pumpAll();
    EXPECT_FALSE(loader().hasResource(fileUrl("broken.png")));
    EXPECT_EQ(logged("资源未成功加载:" + fileUrl("broken.png")), 1);
    // No failure callback was passed, yet the completion callback runs once. A completion is
    // therefore no proof that a result is in the cache.
    EXPECT_EQ(caller.events.size(), 1u);
}

TEST_F(LoaderTest, ABackgroundFileFromTheServerIsSavedOnlyWhenSizeAndMd5Match) {
    onServer("lv1/good.png", results::pngBytes());
    AutoUpdateVo wrong = onServer("lv1/bad.png", results::pngBytes());
    // Only the expected md5 in the version entry is changed; the file on the server stays a valid
    // picture.
    wrong.md5 = engine::Md5::hex(results::textBytes("something else"));
    FileVersionManager::modelUpdateListDic["lv1/bad.png"] = wrong;
    AutoUpdateVo shorter = onServer("lv1/short.png", results::pngBytes());
    // Here the md5 still matches and the size is off by 1, so the size check has to reject the
    // file on its own.
    shorter.size -= 1;
    FileVersionManager::modelUpdateListDic["lv1/short.png"] = shorter;

    for (const char* name : {"lv1/good.png", "lv1/bad.png", "lv1/short.png"}) {
        // Each load is pumped to its end before the next one starts, which fixes the order of the
        // events below.
        loader().LoadImg(name, caller.onDone(), {}, caller.onFail(), {}, 2, 5);
        pumpAll();
    }
    EXPECT_TRUE(loader().hasResource("lv1/good.png"));
    EXPECT_TRUE(std::filesystem::exists(localDir() / "lv1/good.png"));
    EXPECT_TRUE(FileVersionManager::allFilesDic.contains("lv1/good.png"));
    for (const char* name : {"lv1/bad.png", "lv1/short.png"}) {
        EXPECT_FALSE(loader().hasResource(name)) << name;
        EXPECT_FALSE(std::filesystem::exists(localDir() / name)) << name;
        EXPECT_FALSE(FileVersionManager::allFilesDic.contains(name)) << name;
        // A rejected download is remembered here and nowhere else: not in the cache, the local
        // folder or the list of local files.
        EXPECT_TRUE(LoadManager::m_DownloadingErrors.contains(name)) << name;
    }
    EXPECT_EQ(caller.events, (std::vector<std::string>{"done lv1/good.png", "failed lv1/bad.png",
                                                       "failed lv1/short.png"}));
    EXPECT_TRUE(loader().webLoadDic.empty());
}

TEST_F(LoaderTest, ABrokenAndroidLocalCopyIsFetchedAgainFromTheServerOnce) {
    AutoUpdateVo vo = onServer("maps/a.txt", results::textBytes("map"));
    // With no entry in the update list and one in the local list, the loader tries the Android
    // folder first, as the address check below confirms. This test writes no file there, so that
    // attempt fails and the server has to supply it.
    FileVersionManager::modelUpdateListDic.clear();
    vo.version = 9;
    FileVersionManager::addFileToLocalDic(vo);
    loader().LoadTxt("maps/a.txt", caller.onDone(), {}, caller.onFail(), {}, 2, false);
    EXPECT_NE(loader().loading[0]->requestURl().find("files/MMOResources/Android"),
              std::string::npos);
    pumpAll();
    EXPECT_EQ(caller.events, std::vector<std::string>{"done maps/a.txt"});
    // The failed local attempt puts the file back on the update list that was cleared above. The
    // caller hears only of the final success.
    EXPECT_TRUE(FileVersionManager::modelUpdateListDic.contains("maps/a.txt"));
    EXPECT_EQ(*loader().asset_map.at("maps/a.txt")->text, "map");
    // The fresh copy went back into local storage.
    EXPECT_TRUE(std::filesystem::exists(localDir() / "maps/a.txt"));
}

TEST_F(LoaderTest, AnUnresolvablePrimaryHostSwitchesTheUpdateServerToTheFallback) {
    // Names ending in .invalid are reserved and do not resolve, so the load fails whichever of the
    // two hosts it uses.
    LoadRequest::primaryContentHost = "primary.invalid";
    LoadRequest::fallbackContentHost = "fallback.invalid";
    GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, "http://primary.invalid/");
    onServer("lv1/x.txt", results::textBytes("x"));
    loader().LoadTxt("lv1/x.txt", caller.onDone(), {}, caller.onFail(), {}, 2, false);
    pumpAll();
    // This load still ends in failure; the switch shows only in the stored setting and in the
    // address UrlManager builds from then on.
    EXPECT_EQ(caller.events, std::vector<std::string>{"failed lv1/x.txt"});
    EXPECT_EQ(GameConfigParams::getParam(GameConfigParams::KEY_UpdateServer),
              "http://fallback.invalid/");
    EXPECT_NE(UrlManager::getUrl().find("fallback.invalid"), std::string::npos);
}

TEST_F(LoaderTest, ManifestDependenciesLoadFirstAndAreLentUnderTheDependantsName) {
    LoadManager::m_AssetBundleManifest =
        std::make_shared<engine::BundleManifest>(std::map<std::string, std::vector<std::string>>{
            {"scene/a", {"dep/d1", "dep/d2"}},
            {"scene/gamelogin", {"dep/wedding_hall", "dep/d1"}}});
    for (const char* name : {"scene/a", "dep/d1", "dep/d2", "scene/gamelogin", "busy"}) {
        inPackage(name, loader::textBundle(name));
    }
    loader().LoadSceneBundle("busy", {}, {}, {}, {}, 2, 5, false);
    loader().LoadSceneBundle("scene/a", caller.onDone(), {}, caller.onFail(), {}, 2, 5, false);
    // Dependencies and their dependant pass the busy bundle slot.
    EXPECT_EQ(loadingNames(), (std::vector<std::string>{"busy", "dep/d1", "dep/d2", "scene/a"}));
    // Index 1 is dep/d1. Dependencies get their own priority and keep time, whatever numbers the
    // scene was requested with.
    EXPECT_EQ(loader().loading[1]->priority, 50);
    EXPECT_EQ(loader().loading[1]->keepTime(), 30);
    EXPECT_TRUE(LoadManager::m_isDep.contains("dep/d2"));
    pumpAll();
    ASSERT_EQ(caller.events, std::vector<std::string>{"done scene/a"});
    auto result = loader().getResource("scene/a", "t");
    ASSERT_EQ(result->otherLoadParam.size(), 2u);
    // The loan is booked under the name of the scene, the same tag under which
    // LoadParam::Destroy() later gives dependencies back.
    EXPECT_EQ(loader().asset_map.at("dep/d1")->referenceCount("scene/a"), 1);

    loader().LoadSceneBundle("scene/gamelogin", {}, {}, {}, {}, 2, 5, false);
    // The manifest lists two dependencies for this scene, but dep/wedding_hall is dropped and a
    // log line records it. The package has no such bundle either, so waiting for it would stall
    // the scene.
    EXPECT_EQ(LoadManager::m_Dependencies.at("scene/gamelogin"),
              std::vector<std::string>{"dep/d1"});
    EXPECT_EQ(logged("gamelogin临时特殊处理"), 1);
}

TEST_F(LoaderTest, ABundleWhoseDependencyFailedTimesOutOnceThenLoadsWithoutIt) {
    LoadManager::m_AssetBundleManifest = std::make_shared<engine::BundleManifest>(
        std::map<std::string, std::vector<std::string>>{{"scene/b", {"dep/missing"}}});
    // Only the scene is put into the package, so dep/missing cannot load and the scene is left
    // waiting for it.
    inPackage("scene/b", loader::textBundle("scene/b"));
    loader().LoadSceneBundle("scene/b", caller.onDone(), {}, caller.onFail(), {}, 2, 5, false);
    // Each round moves the clock by 1 second. The cap of 40 ends the loop even if no event ever
    // arrives.
    for (int i = 0; i < 40 && caller.events.empty(); ++i) {
        pump();
        advance(1);
    }
    EXPECT_EQ(caller.events, std::vector<std::string>{"timeout scene/b"});
    EXPECT_TRUE(LoadManager::m_DownloadingErrors.contains("scene/b"));

    // The second attempt does not wait for the failed dependency again: it completes, and its
    // result has nothing to give back later.
    loader().LoadSceneBundle("scene/b", caller.onDone(), {}, caller.onFail(), {}, 2, 5, false);
    pumpAll();
    EXPECT_EQ(caller.events.back(), "done scene/b");
    EXPECT_TRUE(loader().asset_map.at("scene/b")->otherLoadParam.empty());
}

TEST_F(LoaderTest, ScrambledBundlesOpenOnlyOnIPhoneAndOnlyPastSixtyFourBytes) {
    GameConfigParams::setParam(GameConfigParams::KEY_PLATFORM, "qor");
    const engine::Bytes plain = loader::textBundle("scene/s");
    // A bundle of 64 bytes or fewer would not be treated as scrambled, and the rest of the test
    // would prove nothing.
    ASSERT_GT(plain.size(), 64u);
    engine::Bytes scrambled = plain;
    scrambled[0] = 'G';
    scrambled[1] = 'W';
    scrambled[2] = 'B';
    // Positions 3 to 63 are XORed with the platform name, indexed from the start of the file: byte
    // 3 takes 'q', byte 4 'o', byte 5 'r', byte 6 'q' again. From byte 64 on the data stays plain.
    // unscramble() must also bring back the first three bytes, which the tag has overwritten.
    for (std::size_t p = 3; p < 64; ++p) scrambled[p] ^= static_cast<std::uint8_t>("qor"[p % 3]);
    EXPECT_EQ(BundleOpeningRule::unscramble(scrambled), plain);

    engine::Bytes short64(scrambled.begin(), scrambled.begin() + 64);
    engine::Bytes long65(scrambled.begin(), scrambled.begin() + 65);
    // Long enough and tagged, but the platform is not iPhone yet. After the switch, 64 bytes are
    // still too few and 65 are the least that counts.
    EXPECT_FALSE(BundleOpeningRule::isScrambled(long65));
    engine::Application::setPlatform(engine::Platform::IPhone);
    EXPECT_FALSE(BundleOpeningRule::isScrambled(short64));
    EXPECT_TRUE(BundleOpeningRule::isScrambled(long65));

    write(temp / "s", scrambled);
    loader().Load(Type::BUNDLE, fileUrl("s"), caller.onDone(), {}, 2, caller.onFail(), {}, 5, true);
    pumpAll();
    ASSERT_EQ(caller.events, std::vector<std::string>{"done " + fileUrl("s")});
    auto result = loader().asset_map.at(fileUrl("s"));
    ASSERT_TRUE(result->assetbundle);
    EXPECT_EQ(result->assetbundle->name(), "scene/s");
    // The download itself stays untouched.
    auto request = engine::WebRequest::get(fileUrl("s"));
    request->send();
    request->waitForCompletion(10);
    EXPECT_EQ(request->bytes(), scrambled);
    // The bundle opens although the request still holds the scrambled bytes, so the unscrambling
    // must work on a copy.
    ASSERT_TRUE(LoadRequest::GetAssetBundle(*request));
    EXPECT_EQ(logged("解密文件2:"), 1);
}

}  // namespace

namespace {

TEST_F(LoaderTest, ADoneDownloadGetsExactlyOneGraceCheckAtItsTimeOut) {
    // On iPhone a tagged bundle that does not unscramble keeps the request running.
    engine::Application::setPlatform(engine::Platform::IPhone);
    GameConfigParams::setParam(GameConfigParams::KEY_PLATFORM, "qor");
    // 100 bytes with the right tag pass the length and tag test, but the filler does not turn into
    // a bundle.
    engine::Bytes junk(100, 7);
    junk[0] = 'G';
    junk[1] = 'W';
    junk[2] = 'B';
    write(temp / "junk", junk);
    LoadRequest request(fileUrl("junk"), Type::BUNDLE, 2, true);
    request.startLoad();
    // The download is complete before the first check, so only the failing unscrambling keeps the
    // request running.
    request.wwwObj()->waitForCompletion(10);
    // A file address has 15 seconds. The 16th check, at 16 seconds, is past both that limit and
    // the 15 checks, but a finished download is given this one more try. The 17th fails, which
    // leaves 16 attempts in the log.
    EXPECT_EQ(checkTimes(request, 16, 1), LoadRequest::kRunning);
    EXPECT_FALSE(request.isTimeOut);
    EXPECT_EQ(request.Check(), LoadRequest::kFailed);
    EXPECT_TRUE(request.isTimeOut);
    // The grace check still tried to unscramble; the failing one did not.
    EXPECT_EQ(logged("解密失败:"), 16);
}

}  // namespace
