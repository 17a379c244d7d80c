/*
 * Checks the SDKLogo component, which chooses the patch setting, may show a logo picture and then
 * hands over to the next scene. The fixture builds a package folder with two empty target scenes
 * and an object to carry the component. A test sets its parameters and writes the logo first, then
 * calls start() and moves time on with frame(), because the component acts on what it finds when
 * it starts. The settings are static, so they are cleared before and after each test.
 */
#include <string>

#include "core/SDKLogo.h"
#include "core/SceneData.h"
#include "data/TextMgr.h"
#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderClasses.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/storage/FileSystem.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiClasses.h"
#include "resources/GameConfigParams.h"
#include "resources/LoadManager.h"
#include "resources/UrlManager.h"
#include "sdk/SDKInterface.h"
#include "support/EngineTestFixture.h"
#include "support/TempFolder.h"

namespace {

// The first scene's "codeUpdate" and "Camera" on a package whose next scenes are empty.
class SDKLogoTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetAll();
        engine::RenderClasses::registerAll();
        engine::UiClasses::registerAll();
        // With a low limit a long step such as frame(1.9) could be clamped, and the two-second
        // wait would not pass as written.
        engine::Time::setMaximumDeltaTime(1000);
        engine::Application::setPackageFolder(temp / "pkg");
        engine::Application::setStorageFolder(temp / "files");
        for (const char* scene : {"AutoUpdate", "GameLogin"})
            write(temp / "pkg/scenes" / (std::string(scene) + ".json"), R"({"objects": []})");
        engine::GameObject::create("Camera")->addComponent<engine::Camera>();
        codeUpdate = engine::GameObject::create("codeUpdate");
    }
    void TearDown() override {
        engine::SceneManager::reset();
        resetAll();
        EngineTest::TearDown();
    }
    static void resetAll() {
        engine::SceneManager::reset();
        GameConfigParams::reset();
        SDKInterface::reset();
        TextMgr::reset();
        LoadManager::reset();
        LoadManager::totalErrorSend = 10;
        UrlManager::reset();
        SceneData::reset();
    }
    static void write(const std::filesystem::path& path, std::string_view text) {
        std::filesystem::create_directories(path.parent_path());
        engine::FileSystem::writeAllText(path, text);
    }
    // Has to run before start(), as the presence of this file decides between showing a picture
    // and changing scene at once.
    void withLogo() {
        auto path = temp / "pkg/loading/sdk_logo.png";
        std::filesystem::create_directories(path.parent_path());
        engine::FileSystem::writeAllBytes(path, engine::Texture(4, 2).encodeToPng());
    }
    void start() {
        codeUpdate->addComponent<SDKLogo>();
        frame();
    }

    testsupport::TempFolder temp;
    engine::GameObject* codeUpdate = nullptr;
};

// 1920x1080 and 1500x1000 scale by height, 640 / 1080 = 0.593 and 640 / 1000 = 0.64, while the
// narrower 1024x768 scales by width, 960 / 1024 = 0.9375. The ratio 1.5 itself belongs to the
// height side.
TEST_F(SDKLogoTest, TheLogoScaleFollowsTheScreenRatio) {
    struct Case {
        int w, h;
        double scale;
    };
    for (const Case& c : {Case{1920, 1080, 640.0 / 1080}, Case{1024, 768, 960.0 / 1024},
                          Case{1500, 1000, 640.0 / 1000}})
        EXPECT_DOUBLE_EQ(SDKLogo::logoScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

TEST_F(SDKLogoTest, OnePackageVersionGetsThePatchSetting) {
    for (const char* version : {"1.0.1695", "1.0.1696"}) {
        // The patchconfig set for 1.0.1695 would otherwise still be there when the second version
        // is checked.
        GameConfigParams::reset();
        GameConfigParams::setParam("packversion", version);
        auto* object = engine::GameObject::create("logo");
        object->addComponent<SDKLogo>();
        frame();
        EXPECT_EQ(GameConfigParams::hasParam("patchconfig"), std::string(version) == "1.0.1695")
            << version;
        EXPECT_EQ(GameConfigParams::getParam("patchconfig"),
                  std::string(version) == "1.0.1695" ? "kelvaro" : "")
            << version;
    }
}

TEST_F(SDKLogoTest, WithoutALogoAChineseEditionGoesStraightToTheUpdateScene) {
    GameConfigParams::setParam("lang", "cn");
    start();
    // The component runs in the frame of start(); the change of scene is seen after one more.
    frame();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "AutoUpdate");
    EXPECT_EQ(engine::GameObject::find("codeUpdate"), nullptr);
}

TEST_F(SDKLogoTest, ALogoShowsTwoSecondsScaledBeforeTheUpdateScene) {
    withLogo();
    engine::Application::setScreenSize(1920, 1080);
    start();
    ASSERT_NE(codeUpdate->getComponent<engine::RawImage>(), nullptr);
    EXPECT_FLOAT_EQ(codeUpdate->transform()->localScale().x, 640.0f / 1080);
    frame(1.9);
    EXPECT_NE(engine::SceneManager::activeSceneName(), "AutoUpdate");
    // 1.9 + 0.2 = 2.1 seconds passes the two-second mark, and the frame after it completes the
    // scene change.
    frame(0.2);
    frame();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "AutoUpdate");
}

TEST_F(SDKLogoTest, WithoutAnUpdateServerTheLoginSceneFollows) {
    GameConfigParams::setParam(GameConfigParams::KEY_UpdateServer, "none");
    start();
    frame();
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "GameLogin");
}

}  // namespace
