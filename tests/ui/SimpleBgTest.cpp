/*
 * Loads pictures into a SimpleBg from package files, a cache and local folders, and checks what is
 * visible at each stage. setUrl hands a request to LoadManager, pumpLoader lets it complete, and
 * the arrival makes the picture opaque and calls loadOverFun, which the fixture records in
 * arrivals. Size and grey wishes can be made before or after that arrival. Unloading or destroying
 * the component has to break the chain, so that a late completion changes nothing.
 */
#include "ui/SimpleBg.h"

#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "resources/LoadParam.h"
#include "ui/UiPackageFixture.h"

using engine::GameObject;

class SimpleBgTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        // The local-file test writes into this folder and expects pictures from it to be accepted.
        engine::Application::setTemporaryCacheFolder(temp / "cache");
        inPackage("images/loading/loading3.jpg", pngBytes(4, 2));
        inPackage("images/title.png", pngBytes(8, 4));
        bg = add<GameObject>("Bg", {0, 0, 10, 10})->addComponent<SimpleBg>();
        bg->loadOverFun = [this](const std::string& url) { arrivals.push_back(url); };
    }
    float alpha() { return bg->texture()->color().a; }
    // A request may still wait or already be loading, so both lists are searched.
    int requests(const std::string& part) {
        int count = 0;
        auto& loader = LoadManager::getInstance();
        for (const auto* list : {&loader.waitForLoading, &loader.loading}) {
            for (const auto& r : *list) count += r->url().find(part) != std::string::npos;
        }
        return count;
    }

    SimpleBg* bg = nullptr;
    std::vector<std::string> arrivals;
};

// Writing the same address twice makes one request, so the arrival is also reported once.
TEST_F(SimpleBgTest, PictureIsTransparentUntilItArrivesThenOpaqueAndReported) {
    bg->setUrl("images/title.png");
    bg->setUrl("images/title.png");
    EXPECT_EQ(requests("title"), 1);
    EXPECT_FLOAT_EQ(alpha(), 0);
    pumpLoader();
    EXPECT_EQ(arrivals, std::vector<std::string>{"images/title.png"});
    EXPECT_FLOAT_EQ(alpha(), 1);
    ASSERT_TRUE(bg->texture()->texture());
    EXPECT_EQ(bg->texture()->texture()->width(), 8);
}

// Grey shows as a red channel of 0 with the others at 1. The arrival turns the picture opaque and
// has to keep that tint instead of writing plain white.
TEST_F(SimpleBgTest, GrayWishMadeBeforeTheArrivalTintsTheArrivedPicture) {
    bg->setGray(true);
    bg->setUrl("images/title.png");
    pumpLoader();
    auto colour = bg->texture()->color();
    EXPECT_EQ(colour, (engine::Color{0, 1, 1, 1}));
    bg->setGray(false);
    EXPECT_EQ(bg->texture()->color(), engine::Color::white());
}

TEST_F(SimpleBgTest, SizeChangesOnTheNextFrameOrAtOnceWithChangeSize) {
    auto* rect = engine::RectTransform::of(bg->gameObject());
    bg->setSize(200, 100);
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, 10);
    frame();
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, 200);
    EXPECT_FLOAT_EQ(rect->sizeDelta().y, 100);
    // Writing the field alone schedules nothing here; changeSize applies it at once, without a
    // frame in between.
    bg->w = 50;
    bg->changeSize();
    EXPECT_FLOAT_EQ(rect->sizeDelta().x, 50);
}

// Both sides have to be wanted for the wish to count. With 0x30 the 30 is discarded and the
// picture's own 8x4 is recorded, while 30x20 stays as it is.
TEST_F(SimpleBgTest, AnArrivalWithoutAWantedSizeRecordsThePicturesOwn) {
    struct Case {
        int w, h;
        int width, height;
    };
    for (const Case& c : {Case{0, 30, 8, 4}, Case{30, 0, 8, 4}, Case{30, 20, 30, 20}}) {
        auto* picture = add<GameObject>("Picture", {0, 0, 10, 10})->addComponent<SimpleBg>();
        picture->w = c.w;
        picture->h = c.h;
        picture->setUrl("images/title.png");
        pumpLoader();
        EXPECT_EQ(picture->width(), c.width) << c.w << "x" << c.h;
        EXPECT_EQ(picture->height(), c.height) << c.w << "x" << c.h;
        // Only recorded: the rectangle keeps its size until one is applied.
        frame();
        auto* rect = engine::RectTransform::of(picture->gameObject());
        EXPECT_FLOAT_EQ(rect->sizeDelta().x, 10) << c.w << "x" << c.h;
        picture->changeSize();
        EXPECT_FLOAT_EQ(rect->sizeDelta().x, static_cast<float>(c.width)) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(rect->sizeDelta().y, static_cast<float>(c.height)) << c.w << "x" << c.h;
    }
}

// The first component still holds the picture, so the second gets it inside setUrl, with no
// pumpLoader call. A callback therefore has to be set before the address, or it would miss the
// arrival.
TEST_F(SimpleBgTest, CachedPictureArrivesDuringTheUrlWrite) {
    bg->setUrl("images/title.png");
    pumpLoader();
    auto* other = add<GameObject>("Other", {0, 0, 10, 10})->addComponent<SimpleBg>();
    bool arrived = false;
    other->loadOverFun = [&](const std::string&) { arrived = true; };
    other->setUrl("images/title.png");
    EXPECT_TRUE(arrived);
    EXPECT_FLOAT_EQ(other->texture()->color().a, 1);
}

// The first half unloads while the request is pending, the second after the picture has arrived.
TEST_F(SimpleBgTest, UnloadCancelsThePendingArrivalAndGivesThePictureBack) {
    bg->setUrl("images/title.png");
    bg->Unload();
    pumpLoader();
    EXPECT_TRUE(arrivals.empty());
    EXPECT_FLOAT_EQ(alpha(), 0);

    bg->setUrl("images/loading/loading3.jpg");
    pumpLoader();
    // References are counted by owner name. Holding the picture as "probe" keeps it available
    // after the unload, so the "SimpleBg" count can be seen going from 1 to 0.
    auto held = LoadManager::getInstance().getResource("images/loading/loading3.jpg", "probe");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->referenceCount("SimpleBg"), 1);
    bg->Unload();
    EXPECT_EQ(held->referenceCount("SimpleBg"), 0);
}

// The file in elsewhere exists, so its refusal comes from its place and not from a failed read.
// The path with ".." begins with an accepted folder but leads out of it, so the resolved path has
// to decide. A refusal makes no request and is logged.
TEST_F(SimpleBgTest, LocalFilesAreReadUnderTheAppFoldersOnly) {
    write(temp / "cache/head.png", pngBytes(3, 3));
    write(temp / "files/photo.png", pngBytes(5, 5));
    write(temp / "elsewhere/secret.png", pngBytes(6, 6));
    struct Case {
        std::string url;
        bool shown;
    };
    const Case cases[] = {
        {"file://" + (temp / "cache/head.png").string(), true},
        {"file://" + (temp / "files/photo.png").string(), true},
        {"file://" + (temp / "elsewhere/secret.png").string(), false},
        {"file://" + (temp / "files/../elsewhere/secret.png").string(), false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        arrivals.clear();
        problems.clear();
        bg->setUrl(c.url);
        EXPECT_EQ(requests("file:"), c.shown ? 1 : 0) << c.url;
        pumpLoader();
        EXPECT_EQ(arrivals.size(), c.shown ? 1u : 0u) << c.url;
        EXPECT_EQ(logged("refused a local picture"), !c.shown) << c.url;
    }
}

// The first attempt follows the download list and fails; the second finds the copy that SetUp put
// in the package, and a single arrival is reported.
TEST_F(SimpleBgTest, AFailedLoadingPictureIsRetriedOnceFromThePackage) {
    // Listed as downloaded, but the local copy is missing.
    AutoUpdateVo vo;
    vo.file = "images/loading/loading3.jpg";
    vo.md5 = "d";
    FileVersionManager::addFileToLocalDic(vo);
    bg->setUrl("images/loading/loading3.jpg");
    pumpLoader();
    EXPECT_EQ(arrivals.size(), 1u);
    EXPECT_FLOAT_EQ(alpha(), 1);

    // This one is in neither place, so the retry fails too and the picture stays transparent. The
    // next address lies outside images/loading and fails as well.
    bg->setUrl("images/loading/loading9.jpg");
    pumpLoader();
    EXPECT_FLOAT_EQ(alpha(), 0);
    bg->setUrl("images/missing.png");
    pumpLoader();
    EXPECT_FLOAT_EQ(alpha(), 0);
}

TEST_F(SimpleBgTest, ACompletionAfterDestructionIsIgnored) {
    bg->setUrl("images/title.png");
    engine::Object::destroy(bg->gameObject());
    // The destruction is carried out by this frame, so the loader finishes its request after the
    // component is gone.
    frame();
    pumpLoader();
    EXPECT_TRUE(arrivals.empty());
}
