/*
 * Runs the login scene's StartPanel against a small object tree and a package in a temp folder.
 * Tests decide when the panel becomes ready by filling the shared settings through
 * resourcesReady(), before or after startPanel(), and then step time to watch polling, the delayed
 * opening of the login, the retry dialog and the pictures. Most of what the panel reads and writes
 * is static, so resetAll() runs on both sides of each test. Bundles for the tests that load from
 * the package are packed and listed by inPackage().
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "core/QOR_FrameTimer.h"
#include "core/QOR_FrameTimerManager.h"
#include "core/SDKLogo.h"
#include "core/StartPanel.h"
#include "data/MyUISettings.h"
#include "data/QOR_ConfigManager.h"
#include "data/QOR_Language.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/Font.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "net/Loginregister.h"
#include "net/NetworkDispatcherComponent.h"
#include "resources/FileVersionManager.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/LoadParam.h"
#include "resources/LoadResource.h"
#include "resources/UrlManager.h"
#include "sdk/SDKInterface.h"
#include "support/EngineTestFixture.h"
#include "support/OneAssetBundle.h"
#include "support/TempFolder.h"
#include "ui/SimpleBg.h"
#include "ui/TipDialog.h"

namespace {

// Another login-scene component that pumps the timers each frame, as the server list does.
class OtherPump : public engine::Component {
  private:
    // Makes a second caller in the same frame, so the once-per-frame rule of the timers can be
    // tested.
    void Update() override { QOR_FrameTimerManager::frameHandleOncePerFrame(); }
};

// The login scene's panel tree: UIRoot > Panel > {StartPanel > {bg, btnStart, btnMenu,
// lblVersion}, LoginPanel}, on a package in a temp folder.
class StartPanelTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetAll();
        engine::Time::setMaximumDeltaTime(1000);
        engine::Application::setPackageFolder(temp / "pkg");
        engine::Application::setStorageFolder(temp / "files");
        root = child("UIRoot", nullptr);
        auto* panel = child("Panel", root);
        panelObject = child("StartPanel", panel);
        bg = child("bg", panelObject);
        btnStart = child("btnStart", panelObject);
        btnStart->addComponent<engine::Button>();
        btnMenu = child("btnMenu", panelObject);
        // Starts hidden, so that a test can tell whether the panel itself switched the menu button
        // on.
        btnMenu->setActive(false);
        btnMenu->addComponent<engine::Button>();
        label = child("lblVersion", panelObject)->addComponent<engine::Text>();
        loginPanel = child("LoginPanel", panel);
    }
    void TearDown() override {
        // The loop is reset while the static state is still in place; the settings, timers and
        // instances are cleared after it.
        engine::MainLoop::reset();
        resetAll();
        EngineTest::TearDown();
    }
    static void resetAll() {
        MyUISettings::reset();
        GameConfigParams::reset();
        QOR_ConfigManager::reset();
        LoadManager::reset();
        LoadManager::totalErrorSend = 10;
        QOR_FrameTimerManager::clear();
        UrlManager::reset();
        // These static pointers are cleared by hand, so that a test cannot pick up a component of
        // the test before it. loginsOpened() also relies on null meaning that no login has been
        // opened.
        NetworkDispatcherComponent::instance = nullptr;
        Loginregister::instance = nullptr;
        LoadResource::resFailed = false;
        TipDialog::destory();
        FileVersionManager::reset();
    }
    static engine::GameObject* child(const std::string& name, engine::GameObject* parent) {
        auto* object = engine::GameObject::create(name);
        engine::RectTransform::of(object);
        if (parent) object->transform()->setParent(parent->transform(), false);
        return object;
    }
    // Supplies the shader bundle, both fonts and the two atlases that the panel waits for. The
    // bundles hold one dummy byte each, so it is their presence that makes the panel ready. A test
    // that needs an unready panel leaves this call out or makes it later.
    static void resourcesReady() {
        auto bundle = [](const std::string& name) {
            return testsupport::oneAssetBundle(name, "a", engine::AssetKind::Text, {'x'});
        };
        MyUISettings::shaderAB = bundle("shader");
        MyUISettings::HeitiFont(engine::Font::builtIn());
        MyUISettings::HKYTFont(engine::Font::builtIn());
        MyUISettings::atalasNewDic["common"] = bundle("atlasnew/common");
        MyUISettings::atalasNewDic["mainview"] = bundle("atlasnew/mainview");
    }
    // The buttons and the label are assigned after the component is added but before the first
    // frame, so they are in place when that frame runs. Parameters such as versioncolor must be
    // set before this call to have an effect on it.
    StartPanel* startPanel() {
        auto* panel = panelObject->addComponent<StartPanel>();
        panel->btnStart = btnStart;
        panel->btnMenu = btnMenu;
        panel->lblVersion = label;
        frame();
        return panel;
    }
    // A bundle of one asset in the package, listed in the package list.
    void inPackage(const std::string& bundle, const std::string& asset, engine::AssetKind kind,
                   std::string_view content) {
        engine::BundleSource source;
        source.name = bundle;
        source.assets = {{asset, kind, engine::Bytes(content.begin(), content.end()), {}}};
        const auto file = temp / "pkg/MMOResources/Android" / bundle;
        std::filesystem::create_directories(file.parent_path());
        const auto bytes = *engine::BundlePacker::pack(source);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before it is listed.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The file alone is not enough for these tests: the entry tells the version list that the
        // bundle is in the package.
        AutoUpdateVo listed;
        listed.file = bundle;
        FileVersionManager::addFileToInlayDic(listed);
    }
    static int loginsOpened() {
        return Loginregister::instance ? Loginregister::instance->openCount : 0;
    }

    testsupport::TempFolder temp;
    engine::GameObject* root = nullptr;
    engine::GameObject* panelObject = nullptr;
    engine::GameObject* bg = nullptr;
    engine::GameObject* btnStart = nullptr;
    engine::GameObject* btnMenu = nullptr;
    engine::GameObject* loginPanel = nullptr;
    engine::Text* label = nullptr;
};

// Exactly eight hexadecimal digits of either case are accepted: in FF000080 the last pair 80 is
// 128, giving an alpha of 128 / 255 = 0.502. Non-hex text, an empty text and nine digits give no
// colour instead of a partial one.
TEST_F(StartPanelTest, VersionColourIsReadAsRedGreenBlueAlpha) {
    struct Case {
        const char* hex;
        std::optional<engine::Color> colour;
    };
    for (const Case& c : {Case{"FF000080", engine::Color(1, 0, 0, 128 / 255.0f)},
                          Case{"00ff00FF", engine::Color(0, 1, 0, 1)}, Case{"zz", std::nullopt},
                          Case{"", std::nullopt}, Case{"FF0000801", std::nullopt}}) {
        auto colour = StartPanel::versionColor(c.hex);
        ASSERT_EQ(colour.has_value(), c.colour.has_value()) << c.hex;
        // Both sides are empty here, so there is nothing to dereference.
        if (!colour) continue;
        EXPECT_FLOAT_EQ(colour->r, c.colour->r) << c.hex;
        EXPECT_FLOAT_EQ(colour->g, c.colour->g) << c.hex;
        EXPECT_FLOAT_EQ(colour->a, c.colour->a) << c.hex;
    }
}

// The package and resource versions are joined with a dot, 1.0.3 and 25 giving 1.0.3.25. The patch
// name follows in brackets only when it is set.
TEST_F(StartPanelTest, TheVersionLabelNamesPackageResourceAndPatch) {
    GameConfigParams::setParam("packversion", "1.0.3");
    GameConfigParams::setParam("resversion", "25");
    EXPECT_EQ(StartPanel::versionText(), QOR_Language::getValue(107415) + "1.0.3.25");
    GameConfigParams::setParam("patchconfig", "kelvaro");
    EXPECT_EQ(StartPanel::versionText(), QOR_Language::getValue(107415) + "1.0.3.25(kelvaro)");
}

TEST_F(StartPanelTest, WhenReadyTheLoginOpensASecondLaterWithTheBackgroundMoved) {
    resourcesReady();
    GameConfigParams::setParam("versioncolor", "FF000080");
    GameConfigParams::setParam("packversion", "1.0.3");
    StartPanel* panel = startPanel();
    EXPECT_TRUE(panel->ready);
    EXPECT_EQ(label->text(), StartPanel::versionText());
    EXPECT_FLOAT_EQ(label->color().r, 1);
    EXPECT_TRUE(btnMenu->activeSelf());
    // At 0.9 seconds the login is still closed, and 0.9 + 0.2 = 1.1 passes the one-second delay.
    // The two further seconds at the end show that the opening does not repeat.
    frame(0.9);
    EXPECT_EQ(loginsOpened(), 0);
    frame(0.2);
    EXPECT_EQ(loginsOpened(), 1);
    // The background is moved to the login panel rather than copied, so it has a single parent at
    // any time.
    EXPECT_EQ(bg->transform()->parent(), loginPanel->transform());
    frame(2);
    EXPECT_EQ(loginsOpened(), 1);
}

// The click comes at 0.5 seconds, and the following two seconds run past the moment of the
// automatic opening, which must then do nothing. The nosdkmenu setting also keeps the menu button
// hidden although the panel is ready.
TEST_F(StartPanelTest, AClickBeforeTheAutomaticOneOpensTheLoginOnce) {
    resourcesReady();
    GameConfigParams::setParam("nosdkmenu", "1");
    startPanel();
    EXPECT_FALSE(btnMenu->activeSelf());
    frame(0.5);
    btnStart->getComponent<engine::Button>()->onClick().invoke();
    frame(2);
    EXPECT_EQ(loginsOpened(), 1);
}

TEST_F(StartPanelTest, ReadinessIsPolledEveryTenthOfASecond) {
    StartPanel* panel = startPanel();
    frame(0.5);
    EXPECT_FALSE(panel->ready);
    resourcesReady();
    frame(0.1);
    EXPECT_TRUE(panel->ready);
    EXPECT_EQ(label->text(), StartPanel::versionText());
}

TEST_F(StartPanelTest, AGivenUpPreloadOpensTheRetryDialogWhoseButtonStartsItAgain) {
    // The dialog is built from this prefab, so it has to be in the package before the failure is
    // raised.
    inPackage(TipDialog::kBundle, TipDialog::kAsset, engine::AssetKind::Prefab,
              R"({"name": "vexacommontipspanel"})");

    StartPanel* panel = startPanel();
    auto* parent = panelObject->transform()->parent()->gameObject();
    // The panel puts the preloader on its parent object, so the number of LoadResource components
    // there counts the preloads started.
    ASSERT_EQ(parent->getComponents<LoadResource>().size(), 1u);
    frame(0.1);
    EXPECT_FALSE(TipDialog::IsOpen()) << "no step has given up";
    // Stands for a load step that has used up its attempts; the next poll reads the flag and opens
    // the dialog.
    LoadResource::resFailed = true;
    frame(0.1);
    ASSERT_TRUE(TipDialog::IsOpen());
    frame();
    auto* dialog = engine::GameObject::find("TipDialog")->getComponent<TipDialog>();
    EXPECT_EQ(dialog->dialogTip, QOR_Language::getValue(10001));
    // Calls the button's callback directly. A retry adds a new loader beside the old one, hence
    // two components, and the panel stays unready because nothing has been loaded.
    dialog->btnCallBack1();
    EXPECT_EQ(parent->getComponents<LoadResource>().size(), 2u);
    EXPECT_FALSE(panel->ready);
}

// Width and height count only as a pair, and so do x and y. The second case gives w 90 and x 5
// without their partners, so the whole default of 156 by 38 at 200, 200 remains.
TEST_F(StartPanelTest, TheRegulatoryLogoTakesItsSizeAndPositionOrTheDefaults) {
    struct Case {
        const char* name;
        const char* fields;
        engine::Vector2 size;
        engine::Vector2 position;
    };
    const Case cases[] = {
        {"no size, no position", "", {156, 38}, {200, 200}},
        {"width alone", R"(, "w": 90, "x": 5)", {156, 38}, {200, 200}},
        {"all four", R"(, "w": 90, "h": 30, "x": 5, "y": -7)", {90, 30}, {5, -7}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case writes the same bundle path again with new fields. The entry is keyed by the
        // current platform, so the test does not depend on which platform that is.
        inPackage(
            "ui/lang/banhao_cfg", "banhao_cfg", engine::AssetKind::Text,
            R"({")" + SDKInterface::CUR_PLATFORM() + R"(": {"slogo": "s.png")" + c.fields + "}}");
        // A tree of its own per case: root > RawImage, root > panel > StartPanel.
        auto* caseRoot = child("root" + std::to_string(++n), nullptr);
        auto* holder = child("RawImage", caseRoot);
        auto* panel = child("StartPanel", child("Panel", caseRoot))->addComponent<StartPanel>();
        ASSERT_NE(panel, nullptr);
        bool shown = false;
        // Loading may need real time as well as frames, so the loop gives it up to 2000 frames
        // with a pause of one millisecond after each miss, and ends as soon as the logo object
        // exists.
        for (int i = 0; i < 2000 && !shown; ++i) {
            frame();
            shown = holder->transform()->find("slogo") != nullptr;
            if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal check, because the next statement dereferences the object that was searched for.
        ASSERT_TRUE(shown) << c.name;
        auto* rect =
            holder->transform()->find("slogo")->gameObject()->getComponent<engine::RectTransform>();
        EXPECT_EQ(rect->sizeDelta().x, c.size.x) << c.name;
        EXPECT_EQ(rect->sizeDelta().y, c.size.y) << c.name;
        EXPECT_EQ(rect->anchoredPosition().x, c.position.x) << c.name;
        EXPECT_EQ(rect->anchoredPosition().y, c.position.y) << c.name;
    }
}

// Two objects share the name RawImage and differ by their place in the tree: the one under UIRoot
// takes the background and the one under Panel takes the logo.
TEST_F(StartPanelTest, TheLoginBackgroundAndLogoGoOnTheirRawImages) {
    auto* background = child("RawImage", root);
    auto* logo = child("RawImage", panelObject->transform()->parent()->gameObject());
    StartPanel* panel = startPanel();
    panel->loadLogoAndBG();
    ASSERT_NE(background->getComponent<SimpleBg>(), nullptr);
    ASSERT_NE(logo->getComponent<SimpleBg>(), nullptr);
    EXPECT_EQ(background->getComponent<SimpleBg>()->Url(),
              UrlManager::GetImagesPath("loading/login_bg.jpg"));
    EXPECT_EQ(logo->getComponent<SimpleBg>()->Url(),
              UrlManager::GetImagesPath("loading/vem_logo.png"));
    // The logo step's completion asks the loader to drop its entry, which the loader does not
    // do: the picture stays cached for its holders.
    const std::string address = UrlManager::GetImagesPath("loading/login_bg.jpg");
    // Plants a finished picture under the background's address, so that the test can see whether
    // the completion handler removes it. The same pointer has to come back afterwards, not a
    // reloaded copy.
    auto cached = std::make_shared<LoadParam>();
    cached->url = address;
    cached->fileType = LoadFileType::IMG;
    LoadManager::getInstance().asset_map[address] = cached;
    SDKLogo::loadBgComplete(address);
    EXPECT_TRUE(LoadManager::getInstance().hasResource(address));
    EXPECT_EQ(LoadManager::getInstance().getResource(address, "SimpleBg"), cached);
}

// A culling mask of 0 selects no layer, so this camera draws no objects. A second StartPanel must
// reuse both the camera and the pump object; a duplicate would show as a different pointer.
TEST_F(StartPanelTest, OneMainCameraAndOnePersistentPumpObject) {
    startPanel();
    auto* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->gameObject()->name(), "Main Camera");
    EXPECT_EQ(camera->cullingMask(), 0);
    EXPECT_FLOAT_EQ(camera->depth(), -1);
    auto* pump = engine::GameObject::find("DontDestroyObject");
    ASSERT_NE(pump, nullptr);
    // The login scene entered again finds both.
    auto* again = child("StartPanel2", root)->addComponent<StartPanel>();
    frame();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(NetworkDispatcherComponent::instance->gameObject(), pump);
    EXPECT_EQ(engine::Camera::main(), camera);
}

// OtherPump calls the timer manager in addition to the scene's own pump. If each call advanced the
// timers, ten frames would give about twenty ticks instead of ten.
TEST_F(StartPanelTest, FrameTimersAdvanceOncePerRenderedFrameWhateverPumpsThem) {
    resourcesReady();
    startPanel();
    engine::GameObject::create("ServerList")->addComponent<OtherPump>();
    int ticks = 0;
    QOR_FrameTimerManager::getInstance("default")->add(
        "tick", 1, 0,
        QOR_FrameTimeItem::OnTick0::withKey(engine::DelegateKey::named(this, "tick"),
                                            [&] { ++ticks; }));
    // Two frames let the new timer settle in; the counter is then cleared, so that exactly the
    // next ten frames are measured.
    frames(2);
    ticks = 0;
    frames(10);
    EXPECT_EQ(ticks, 10);
}

}  // namespace
