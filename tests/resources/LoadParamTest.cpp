/*
 * Follows a LoadParam through its life: a payload is filled in, checkRes() validates it, owners
 * borrow and return it by tag, checkDispose() decides whether it may go, and Destroy() ends it.
 * Time comes from a manual clock that moves only through wait() and SetUp(), so keep times and use
 * stamps can be compared exactly. The static state of LoadManager is reset around each test,
 * because its shared names also influence checkDispose().
 */
#include "resources/LoadParam.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/LogManager.h"
#include "engine/time/Time.h"
#include "resources/LoadManager.h"
#include "resources/ResultFixtures.h"
#include "support/EngineTestFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::AssetKind;

class LoadParamTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadManager::reset();
        // The log list belongs to a singleton; entries left by an earlier test would upset the
        // size check in PrintReferenceNamesEveryOwner.
        LogManager::getInstance().clear();
        // Real time starts well after 0, so that "now" and "never used" differ.
        engine::Time::advanceManualClock(100);
    }
    void TearDown() override {
        // Resets while the base fixture is still in place, the reverse of the order in SetUp().
        LoadManager::reset();
        EngineTest::TearDown();
    }
    // Narrowed to float to compare directly with lastUseTime().
    static float now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }
    static void wait(double seconds) { engine::Time::advanceManualClock(seconds); }
};

TEST_F(LoadParamTest, OwnersBorrowByTagAndTheLastReturnStampsTheTime) {
    LoadParam result;
    result.getOut("A");
    result.getOut("A");
    result.getOut("B");
    wait(3);
    // An unknown tag must change nothing. The next two returns take A from 2 to 0, but B still
    // holds its loan, so the stamp stays at 0.
    result.returnTo("never");
    result.returnTo("A");
    result.returnTo("A");
    EXPECT_EQ(result.referenceCount("A"), 0);
    EXPECT_EQ(result.referenceCount("B"), 1);
    EXPECT_TRUE(result.haveEle());
    EXPECT_EQ(result.lastUseTime(), 0);
    // One return too many for A must not pass for the last one, since B has not returned yet.
    result.returnTo("A");
    EXPECT_EQ(result.lastUseTime(), 0);

    // This ends the last loan, so the time of this return becomes the stamp, 3 seconds after the
    // loans.
    result.returnTo("B");
    EXPECT_FALSE(result.haveEle());
    EXPECT_EQ(result.lastUseTime(), now());
    // A return under a tag that holds nothing leaves the time as well.
    wait(2);
    result.returnTo("B");
    EXPECT_EQ(result.lastUseTime(), now() - 2);
}

TEST_F(LoadParamTest, AReleasePassWaitsForTheKeepTimeUnlessItIgnoresIt) {
    LoadParam result;
    result.url = "ui/panel";
    result.keepTime(5);
    // This kind is valid without a payload, so checkRes() succeeds and stamps the time from which
    // the 5 seconds run.
    result.fileType = LoadFileType::BACK_B;
    EXPECT_TRUE(result.checkRes());
    wait(4);
    // At 4 of 5 seconds only the pass that ignores the keep time may dispose. At exactly 5 the
    // normal pass may as well, so the limit is inclusive.
    EXPECT_FALSE(result.checkDispose(false));
    EXPECT_TRUE(result.checkDispose(true));
    wait(1);
    EXPECT_TRUE(result.checkDispose(false));

    // A loan holds off even the pass that ignores the keep time.
    result.getOut("Map");
    EXPECT_FALSE(result.checkDispose(true));
    result.returnTo("Map");
    // The loan is back, but this url is one of the names in LoadManager::m_sharedRes, which the
    // same pass must also spare.
    result.url = "audio/gongji_3";
    EXPECT_FALSE(result.checkDispose(true));

    // Keep time 0: free at the next pass.
    LoadParam quick;
    quick.keepTime(0);
    // Called only for the stamp it sets; whether the empty result is valid plays no part here.
    quick.checkRes();
    EXPECT_TRUE(quick.checkDispose(false));
}

TEST_F(LoadParamTest, ValidityFollowsTheKindAndThePayload) {
    auto liveBundle = results::modelBundle();
    auto unloadedBundle = results::modelBundle();
    // The unloaded bundle and the destroyed texture are still non-null pointers, so a check for
    // null alone would accept them.
    unloadedBundle->unload(false);
    auto destroyedTexture = std::make_shared<engine::Texture>(1, 1);
    destroyedTexture->destroy();
    struct Case {
        const char* label;
        LoadFileType type;
        std::function<void(LoadParam&)> fill;
        bool valid;
    };
    // Empty text and empty bytes count as present, unset ones do not. Sound and font need an open
    // bundle besides the asset itself. Kind 12 is refused although it has text.
    const Case cases[] = {
        {"picture", LoadFileType::IMG,
         [](LoadParam& r) { r.texture2d = std::make_shared<engine::Texture>(1, 1); }, true},
        {"destroyed picture", LoadFileType::MAP,
         [&](LoadParam& r) { r.texture2d = destroyedTexture; }, false},
        {"no picture", LoadFileType::IMG, [](LoadParam&) {}, false},
        {"bundle", LoadFileType::BUNDLE, [&](LoadParam& r) { r.assetbundle = liveBundle; }, true},
        {"unloaded atlas", LoadFileType::ATLAS,
         [&](LoadParam& r) { r.assetbundle = unloadedBundle; }, false},
        {"text", LoadFileType::JSON, [](LoadParam& r) { r.text = ""; }, true},
        {"no script", LoadFileType::LUA, [](LoadParam&) {}, false},
        {"model", LoadFileType::FBX, [&](LoadParam& r) { r.mainAsset = liveBundle->load("hero"); },
         true},
        {"sound", LoadFileType::AUDIO,
         [&](LoadParam& r) {
             r.audioClip = results::clip();
             r.assetbundle = liveBundle;
         },
         true},
        {"sound without bundle", LoadFileType::AUDIO,
         [](LoadParam& r) { r.audioClip = results::clip(); }, false},
        {"font", LoadFileType::FONT,
         [&](LoadParam& r) {
             r.font = engine::Font::builtIn();
             r.assetbundle = liveBundle;
         },
         true},
        {"font of an unloaded bundle", LoadFileType::FONT,
         [&](LoadParam& r) {
             r.font = engine::Font::builtIn();
             r.assetbundle = unloadedBundle;
         },
         false},
        {"background pack file", LoadFileType::BACK_B, [](LoadParam&) {}, true},
        {"bytes", LoadFileType::BINARY, [](LoadParam& r) { r.byteArr = engine::Bytes{}; }, true},
        {"no bytes", LoadFileType::BINARY, [](LoadParam&) {}, false},
        {"unknown kind", static_cast<LoadFileType>(12), [](LoadParam& r) { r.text = "t"; }, false},
    };
    for (const Case& c : cases) {
        LoadParam result;
        result.fileType = c.type;
        c.fill(result);
        EXPECT_EQ(result.checkRes(), c.valid) << c.label;
        // The stamp is set for invalid payloads too, so a failed check also counts as a use.
        EXPECT_EQ(result.lastUseTime(), now()) << c.label;
    }
}

TEST_F(LoadParamTest, DestroyFreesOnlyWhatTheResultOwns) {
    auto decoded = std::make_shared<engine::Texture>(2, 2);
    LoadParam download;
    download.fileType = LoadFileType::IMG;
    download.texture2d = decoded;
    // No bundle is set, so the texture is the result's own and gets destroyed, even though the
    // test still holds a pointer to it.
    download.Destroy();
    EXPECT_TRUE(decoded->isDestroyed());
    EXPECT_EQ(download.texture2d, nullptr);

    // A picture taken from a bundle belongs to the bundle; what was taken from it stays alive.
    auto bundle = results::modelBundle();
    auto fromBundle = bundle->load<engine::Texture>("skin", AssetKind::Texture);
    // Loaded from the bundle but not handed to the result. It shows that closing the bundle leaves
    // the assets loaded from it alive.
    auto notes = bundle->load("notes");
    LoadParam picture;
    picture.texture2d = fromBundle;
    picture.assetbundle = bundle;
    picture.audioClip = results::clip();
    picture.Destroy();
    EXPECT_FALSE(fromBundle->isDestroyed());
    EXPECT_FALSE(notes->isDestroyed());
    EXPECT_TRUE(bundle->isUnloaded());
    EXPECT_EQ(picture.texture2d, nullptr);
    EXPECT_EQ(picture.assetbundle, nullptr);
    EXPECT_EQ(picture.audioClip, nullptr);
}

TEST_F(LoadParamTest, DestroyGivesBorrowedDependenciesBackOnce) {
    auto shared = std::make_shared<LoadParam>();
    auto own = std::make_shared<LoadParam>();
    // Only loans under the result's own url, effects/a, may be given back; the one under effects/b
    // has to stay.
    shared->getOut("effects/a");
    shared->getOut("effects/b");
    own->getOut("effects/a");
    auto result = std::make_shared<LoadParam>();
    result->url = "effects/a";
    result->otherLoadParam = {shared, own};
    result->Destroy();
    EXPECT_EQ(shared->referenceCount("effects/a"), 0);
    EXPECT_EQ(shared->referenceCount("effects/b"), 1);
    EXPECT_FALSE(own->haveEle());
    EXPECT_TRUE(result->otherLoadParam.empty());
    // Destroyed once: a second call gives nothing back again.
    shared->getOut("effects/a");
    // The list is filled again, so only the destroyed state can stop a second return; the new loan
    // must stay at 1.
    result->otherLoadParam = {shared};
    result->Destroy();
    EXPECT_EQ(shared->referenceCount("effects/a"), 1);
}

TEST_F(LoadParamTest, AReplacedResultStaysValidForItsBorrowers) {
    // The cache replaces a result that owners still hold: they keep a live, destroyed object.
    auto cached = std::make_shared<LoadParam>();
    cached->fileType = LoadFileType::BACK_B;
    cached->text = "old";
    cached->getOut("Map");
    // Stands for an owner: this pointer keeps the old object alive once cached points to a new
    // one.
    std::shared_ptr<LoadParam> borrowed = cached;
    cached->Destroy();
    cached = std::make_shared<LoadParam>();

    EXPECT_TRUE(borrowed->isDestroyed());
    EXPECT_FALSE(borrowed->haveEle());
    EXPECT_FALSE(borrowed->text.has_value());
    // The kind is still BACK_B, which otherwise needs no payload, so it is the destroyed state
    // that makes the check fail.
    EXPECT_FALSE(borrowed->checkRes());
    // Taken after the destruction, to show that a late return or loan changes neither the count
    // nor the time.
    float stamp = borrowed->lastUseTime();
    wait(1);
    borrowed->returnTo("Map");
    borrowed->getOut("Map");
    EXPECT_FALSE(borrowed->haveEle());
    EXPECT_EQ(borrowed->lastUseTime(), stamp);
}

TEST_F(LoadParamTest, PrintReferenceNamesEveryOwner) {
    LoadParam result;
    result.url = "ui/bag";
    result.getOut("Bag");
    result.getOut("Bag");
    result.getOut("Tips");
    LogCapture log;
    result.printReference();
    // One line per tag with its count: two loans by Bag give Bagx2, not two lines.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ui/bag ref by Bagx2", "ui/bag ref by Tipsx1"}));
    ASSERT_EQ(LogManager::getInstance().list().size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix: the
    // stored entry begins with the tag, the log line with the url.
    EXPECT_EQ(LogManager::getInstance().list()[0].rfind("Bag", 0), 0u);
}

}  // namespace
