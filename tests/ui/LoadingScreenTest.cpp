/*
 * Checks the loading screen's minimum display time, progress bar, captions, tips and pictures, and
 * the camera viewport that AspectUtility derives from the screen shape. LoadingScreenTest writes a
 * template and pictures into a temporary package, then obtains the singleton screen; tests show
 * it, run `ticks`, and ask it to hide. A tick is one engine frame followed by one pump of the
 * frame timer, since both drive the screen. AspectUtilityTest works separately on cameras it
 * creates itself. Both fixtures restore the static state they touch.
 */
#include "ui/LoadingScreen.h"

#include <set>

#include "core/GlobalVar.h"
#include "data/QOR_Language.h"
#include "data/TextMgr.h"
#include "engine/render/Camera.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "resources/GameConfigParams.h"
#include "ui/AspectUtility.h"
#include "ui/LoadProgressBar.h"
#include "ui/SimpleBg.h"
#include "ui/UiPackageFixture.h"
#include "world/QOR_MapConfig.h"

using engine::GameObject;

class LoadingScreenTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        // The template and pictures have to be in the package before `getInstance` builds the
        // screen from them.
        write(temp / "pkg/LoadingScreen", bytesOf(kLoadingScreenTemplate));
        for (int n = 1; n <= 7; ++n) {
            inPackage("images/loading/loading" + std::to_string(n) + ".jpg", pngBytes(2, 2));
        }
        screen = LoadingScreen::getInstance();
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override {
        // `getInstance` is asked again instead of using `screen`, which dangles once a test has
        // disposed of it.
        if (auto* live = LoadingScreen::getInstance()) live->dispose();
        TextMgr::reset();
        QOR_MapConfig::reset();
        GlobalVar::scaleRatio = 1;
        UiPackageTest::TearDown();
    }
    // Frames with the "default" timer pumped once each.
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
            QOR_FrameTimerManager::frameHandle();
        }
    }
    VoidCallback counter(int* count, const char* key) {
        // The counter's address and the key together tell callbacks apart, so two of them are not
        // taken for the same one.
        return VoidCallback::withKey(engine::DelegateKey::named(count, key), [count] { ++*count; });
    }
    engine::Slider* slider() {
        // Nothing here checks for a missing child, so the bar must exist already; callers run at
        // least one tick first.
        return screen->transform()
            ->find("loadBar/progress")
            ->gameObject()
            ->getComponent<engine::Slider>();
    }
    std::string caption() {
        return screen->transform()
            ->find("loadBar/status")
            ->gameObject()
            ->getComponent<engine::Text>()
            ->text();
    }

    LoadingScreen* screen = nullptr;
};

TEST_F(LoadingScreenTest, StartingFitsTheMapViewToTheScreen) {
    // SetUp runs no tick, so the new size is in place before the screen starts. The view comes out
    // at a hundredth of the pixels: 1620 by 810 gives 16.2 by 8.1.
    engine::Application::setScreenSize(1620, 810);
    ticks(1);
    EXPECT_FLOAT_EQ(QOR_MapConfig::V_width, 16.2f);
    EXPECT_FLOAT_EQ(QOR_MapConfig::V_height, 8.1f);
}

TEST_F(LoadingScreenTest, SitsUnderTheUiRootWithTheAspectAdapter) {
    EXPECT_EQ(LoadingScreen::getInstance(), screen);
    EXPECT_EQ(screen->transform()->parent(), canvas->transform());
    EXPECT_FLOAT_EQ(screen->transform()->localPosition().z, -5000);
    EXPECT_NE(canvas->gameObject()->getComponent<AspectUtility>(), nullptr);
}

TEST_F(LoadingScreenTest, EnterLoadStaysTwoSecondsWithACreepingBarThenRunsTheFirstCallbackOnce) {
    screen->show(LoadingScreen::ENTER_LOAD, 0, 0);
    double shownAt = engine::Time::time();
    ticks(15);
    int first = 0, second = 0;
    screen->hide(counter(&first, "1"));
    // A hide is already pending, so this second callback is dropped and its counter has to stay at
    // 0.
    screen->hide(counter(&second, "2"));
    EXPECT_TRUE(screen->isShow());
    std::vector<int> values;
    // The limit of 100 samples ends the loop with a failure instead of a hang if the screen does
    // not close.
    while (screen->isShow() && values.size() < 100) {
        ticks(5);
        values.push_back(screen->barValue);
    }
    EXPECT_FALSE(screen->isShow());
    EXPECT_FALSE(screen->gameObject()->activeSelf());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_GE(engine::Time::time() - shownAt, 2.0);
    // The screen is sampled every five frames of 1/30 s, so its closing may be noticed up to five
    // frames late; the extra half frame is for rounding.
    EXPECT_LT(engine::Time::time() - shownAt, 2.0 + 5.5 / 30.0);
    ASSERT_GE(values.size(), 3u);
    // The last sample was taken after the screen closed, so it is left out of the rising sequence.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end() - 1));
    EXPECT_GT(values[values.size() - 2], 0);
}

TEST_F(LoadingScreenTest, HideWhileNotShownRunsNothingAndBeginLoadHidesAtOnce) {
    int ran = 0;
    screen->hide(counter(&ran, "r"));
    // A hide without a shown screen discards its callback rather than running it or keeping it for
    // later.
    EXPECT_EQ(ran, 0);
    screen->show(LoadingScreen::BEGIN_LOAD, 100, 0);
    // This kind starts its bar at 0 even though 100 was passed, and has no minimum time to wait
    // for.
    EXPECT_EQ(screen->barValue, 0);
    screen->hide({});
    EXPECT_FALSE(screen->isShow());
}

TEST_F(LoadingScreenTest, ShowingAgainOnlyRestartsTheMinimumTime) {
    screen->show(LoadingScreen::ENTER_LOAD, 40, 3);
    ticks(45);
    // Shown again after 1.5 s, the screen keeps picture 3 and ignores the 5, but its two seconds
    // start anew.
    screen->show(LoadingScreen::ENTER_LOAD, 90, 5);
    EXPECT_EQ(screen->index1, 3);
    screen->hide({});
    ticks(45);
    // Three seconds after the first show but 1.5 s after the second, so it is still up. Twenty
    // more ticks make about 2.17 s and close it.
    EXPECT_TRUE(screen->isShow());
    ticks(20);
    EXPECT_FALSE(screen->isShow());
}

TEST_F(LoadingScreenTest, ProgressClampsAtAHundredAndZeroKeepsTheBar) {
    screen->show(LoadingScreen::ENTER_LOAD, 0, 0);
    ticks(1);
    screen->setPrgress("a", 150);
    // The bar value counts from 0 to 100 while the slider runs from 0 to 1.
    EXPECT_EQ(screen->barValue, 100);
    EXPECT_FLOAT_EQ(slider()->value(), 1);
    screen->setPrgress("b", 0);
    // A progress of 0 changes the caption alone and leaves the slider where it was.
    EXPECT_FLOAT_EQ(slider()->value(), 1);
    EXPECT_EQ(caption(), "<color=\"f2ecf8\">b</color>");
}

TEST_F(LoadingScreenTest, ACaptionSetBeforeTheBarExistsIsShownAtStart) {
    screen->show(LoadingScreen::ENTER_LOAD, 0, 0);
    // No tick has run yet, so the caption and the 50 have to be kept until the screen starts and
    // then applied.
    screen->setPrgress("登录中...", 50);
    ticks(1);
    EXPECT_EQ(caption(), "<color=\"f2ecf8\">登录中...</color>");
    EXPECT_FLOAT_EQ(slider()->value(), 0.5f);
}

TEST_F(LoadingScreenTest, TipsChangeEvery250TicksAndEveryTipCanAppear) {
    // The built-in tips, each shown through the edition's translation.
    std::set<std::string> translated;
    for (std::size_t i = 0; i < QOR_Language::msgArr.size(); ++i) {
        // Keying the dictionary by the built-in text turns each tip into a recognisable "tip 0",
        // "tip 1" and so on; an untranslated tip would break the set comparison below.
        TextMgr::m_uiDic[std::string(QOR_Language::msgArr[i])] = "tip " + std::to_string(i);
        translated.insert("tip " + std::to_string(i));
    }
    screen->show(LoadingScreen::ENTER_LOAD, 0, 0);
    ticks(1);
    auto* label = screen->transform()->find("TitleBg/tipsLabel")->gameObject();
    EXPECT_TRUE(label->activeSelf());
    std::set<int> seen;
    std::set<std::string> shown;
    for (int i = 0; i < 400; ++i) {
        // Calling the handler directly draws a tip each time without waiting out the period. With
        // eight tips and 400 draws, the chance of missing one is below 1 in 10^22.
        screen->onFrame();
        seen.insert(screen->msgIndex);
        shown.insert(label->getComponent<engine::Text>()->text());
    }
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(shown, translated);
    std::string before = label->getComponent<engine::Text>()->text();
    // A new tip may repeat the last one (one in eight), so enough periods are watched that at
    // least one change is certain in practice.
    constexpr int kPeriods = 40;
    int changes = 0;
    for (int i = 0; i < kPeriods * 250; ++i) {
        // Pumping the timer without engine frames is enough, as the tips depend on it alone.
        QOR_FrameTimerManager::frameHandle();
        std::string now = label->getComponent<engine::Text>()->text();
        changes += now != before;
        before = now;
    }
    // At most one change can fall in each period of 250 pumps, so 40 is the upper limit; repeated
    // tips lower the count.
    EXPECT_LE(changes, kPeriods);
    EXPECT_GE(changes, 1);
}

TEST_F(LoadingScreenTest, KindsChooseTheirPicture) {
    struct Case {
        int kind, picture;
        std::string url;
    };
    // Picture 4 is used by kind 1, while kind 0 shows loading1 whatever number is passed and kind
    // 2 has a picture of its own.
    const Case cases[] = {{1, 4, "images/loading/loading4.jpg"},
                          {0, 4, "images/loading/loading1.jpg"},
                          {2, 0, "images/loading/login_bg.jpg"}};
    ticks(1);
    auto* bg = screen->transform()->find("bgs")->gameObject()->getComponent<SimpleBg>();
    ASSERT_NE(bg, nullptr);
    for (const Case& c : cases) {
        screen->hide({});
        // Seventy ticks are about 2.3 s, past the minimum time. Without them the next show would
        // count as showing again and keep the old picture.
        ticks(70);
        screen->show(c.kind, 0, c.picture);
        EXPECT_EQ(bg->Url(), c.url) << c.kind;
    }
    screen->hide({});
    ticks(70);
    screen->show(1, 0, 0);
    // With picture 0 the screen picks a number itself, so the test checks its range and that the
    // address agrees with it.
    EXPECT_GE(screen->index1, 1);
    EXPECT_LE(screen->index1, 7);
    EXPECT_EQ(bg->Url(), "images/loading/loading" + std::to_string(screen->index1) + ".jpg");
}

TEST_F(LoadingScreenTest, ChangeSceneFromTheUpdaterShowsTheBeginKind) {
    screen->changeScene(2, 0);
    EXPECT_TRUE(screen->isShow());
    EXPECT_EQ(screen->_type, LoadingScreen::BEGIN_LOAD);
    EXPECT_EQ(screen->barValue, 0);
    // The begin kind closes at once, so the next scene change starts from a hidden screen and can
    // set its own kind.
    screen->hide({});
    screen->changeScene(3, 0);
    EXPECT_EQ(screen->_type, LoadingScreen::ENTER_LOAD);
    // The screen is still up from scene 3, and a number other than the two above must not take it
    // down.
    screen->changeScene(9, 0);
    EXPECT_TRUE(screen->isShow());
}

TEST_F(LoadingScreenTest, DisposeLetsTheNextCallMakeANewScreen) {
    engine::Ref<LoadingScreen> old = screen;
    screen->dispose();
    // Destruction takes effect with the frame, after which the reference reads as empty.
    frame();
    EXPECT_FALSE(old);
    EXPECT_NE(LoadingScreen::getInstance(), nullptr);
}

class AspectUtilityTest : public EngineTest {
  protected:
    void TearDown() override {
        // The cameras and the wanted ratio are static, so they are put back for whichever test
        // follows.
        AspectUtility::cam.reset();
        AspectUtility::backgroundCam.reset();
        AspectUtility::wantedAspectRatio = 1.777778f;
        GameConfigParams::reset();
        EngineTest::TearDown();
    }
};

TEST_F(AspectUtilityTest, NarrowScreensGetBarsTopAndBottomAndVeryWideOnesAtTheSides) {
    struct Case {
        float aspect;
        std::string maxAspect;
        engine::Rect viewport;
        bool background;
    };
    // The wanted ratio is 16:9. A 4:3 screen uses 0.75 of its height, leaving bars of 0.125. Up to
    // the maximum of about 2.16667 wider screens are filled; at 2.6 the width shrinks to about
    // 0.833 with 0.083 on either side. The "maxaspect" parameter lowers that limit, so 2.1 gets
    // side bars although it would fit by default.
    const Case cases[] = {
        {4.0f / 3, "", {0, 0.125f, 1, 0.75f}, true},
        {1.7778f, "", {0, 0, 1, 1}, false},
        {2.0f, "", {0, 0, 1, 1}, false},
        {2.6f, "", {(1 - 2.16667f / 2.6f) / 2, 0, 2.16667f / 2.6f, 1}, true},
        {2.1f, "1.9", {(1 - 1.9f / 2.1f) / 2, 0, 1.9f / 2.1f, 1}, true},
    };
    for (const Case& c : cases) {
        GameConfigParams::reset();
        if (!c.maxAspect.empty()) GameConfigParams::setParam("maxaspect", c.maxAspect);
        auto* object = GameObject::create("UICam");
        // The object stays inactive until the camera has its aspect, so that the component finds
        // that value when activation starts it.
        object->setActive(false);
        auto* camera = object->addComponent<engine::Camera>();
        camera->setAspect(c.aspect);
        object->addComponent<AspectUtility>();
        object->setActive(true);
        auto rect = camera->rect();
        EXPECT_NEAR(rect.x, c.viewport.x, 1e-4) << c.aspect;
        EXPECT_NEAR(rect.y, c.viewport.y, 1e-4) << c.aspect;
        EXPECT_NEAR(rect.width, c.viewport.width, 1e-4) << c.aspect;
        EXPECT_NEAR(rect.height, c.viewport.height, 1e-4) << c.aspect;
        EXPECT_EQ(GameObject::find("BackgroundCam") != nullptr, c.background) << c.aspect;
        if (auto* background = AspectUtility::backgroundCam.get()) {
            // An empty culling mask makes this camera draw no objects.
            EXPECT_EQ(background->cullingMask(), 0);
            // Both are destroyed immediately because no frame runs between rows, and a remaining
            // background camera would be found by the next row's search.
            engine::Object::destroyImmediate(background->gameObject());
        }
        engine::Object::destroyImmediate(object);
    }
}
