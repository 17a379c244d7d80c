/*
 * Checks which loader states keep the loading screen up and which one takes it down. The fixture
 * writes a screen template into a temporary package folder and creates the loader afterwards, so
 * the screen is there from the first assertion. A test then sets states by hand and lets game time
 * pass in fixed steps. The managers behind the loader are static, so they are reset on both sides
 * of a test.
 */
#include <string>

#include "core/GameLoader.h"
#include "core/LuaManager.h"
#include "core/MsgUtil.h"
#include "data/QOR_ConfigManager.h"
#include "ui/LoadingScreen.h"
#include "ui/UiPackageFixture.h"
#include "world/LogicCenter.h"

namespace {

// The loader of a main scene that shows the package's loading screen; the scripts move it to a
// state as UIInterface.SetGameLoaderState does.
class GameLoaderScreenTest : public UiPackageTest {
  protected:
    void SetUp() override {
        UiPackageTest::SetUp();
        resetLoader();
        write(temp / "pkg/LoadingScreen", bytesOf(kLoadingScreenTemplate));
        // The request is swallowed, so no table pack arrives and the test alone decides the state.
        QOR_ConfigManager::setPackRequest([](const std::string&, bool) {});
        loader = engine::GameObject::create("loader")->addComponent<GameLoader>();
    }
    void TearDown() override {
        engine::MainLoop::reset();
        resetLoader();
        UiPackageTest::TearDown();
    }
    static void resetLoader() {
        QOR_ConfigManager::reset();
        LuaManager::reset();
        MsgUtil::reset();
        LogicCenter::reset();
    }
    static bool shown() {
        LoadingScreen* screen = LoadingScreen::getInstance();
        return screen && screen->isShow();
    }
    // Fixed steps for the given game time.
    void run(double seconds) {
        // A remainder shorter than one step still costs a whole step, so at least the given time
        // passes.
        for (double t = 0; t < seconds; t += GameLoader::kFixedStep) frame(GameLoader::kFixedStep);
    }

    engine::Ref<GameLoader> loader;
};

TEST_F(GameLoaderScreenTest, OnlyTheRoleCreationStateHidesTheLoadingScreen) {
    ASSERT_TRUE(shown());
    loader->LoadState(eLoadingRole);
    // Half a second beyond the minimum show time, so a screen that is still up is held by the
    // state and not by that minimum.
    run(LoadingScreen::MINI_SHOW_TIME + 0.5);
    EXPECT_TRUE(shown()) << "waiting for the role keeps it up";
    loader->LoadState(eCreateRole);
    run(GameLoader::kFixedStep * 2);
    EXPECT_FALSE(shown());
}

}  // namespace
