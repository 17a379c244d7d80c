/*
 * Runs a driver component through fixed-step frames and checks the order of its states, what a
 * click does to the camera, and what already works in the first state. The fixture clears the
 * frame timers and player data before and after each test, because both are reached through static
 * calls and would carry over. start() sets the table flags before it creates the driver, and
 * states() then steps frames and records the changes.
 */
#include "tools/TestMain.h"

#include "ToolsFixture.h"
#include "core/QOR_FrameTimerManager.h"
#include "engine/core/Delegate.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "world/CameraControl.h"
#include "world/GameWorld.h"
#include "world/MapDraw.h"
#include "world/QOR_MapConfig.h"

namespace {

// The development scene: a main camera and the driver on its own object.
class TestMainTest : public ToolsTest {
  protected:
    void SetUp() override {
        ToolsTest::SetUp();
        QOR_FrameTimerManager::clear();
        PlayerData::reset();
        auto* eye = engine::GameObject::create("Main Camera");
        eye->setTag("MainCamera");
        camera = eye->addComponent<engine::Camera>();
        camera->setOrthographic(true);
    }
    void TearDown() override {
        // The click test leaves this static flag on, so it is put back for the tests that follow.
        MapDraw::LoadAll = false;
        QOR_FrameTimerManager::clear();
        PlayerData::reset();
        ToolsTest::TearDown();
    }
    // The tables as if the pack had loaded (or not yet), then the driver.
    TestMain* start(bool tablesReady) {
        QOR_ConfigManager::getInstance().isInit = true;
        QOR_ConfigManager::getInstance().inited = tablesReady;
        driver = engine::GameObject::create("TestMain")->addComponent<TestMain>();
        return driver;
    }
    // One fixed step per frame, recording each state met.
    std::vector<int> states(int steps) {
        // The list opens with the state before any step and grows only when the value changes, so
        // a state held for several frames appears once. A state entered and left within one frame
        // would not appear.
        std::vector<int> seen{driver->enterState};
        for (int i = 0; i < steps; ++i) {
            frame(0.02);
            if (driver->enterState != seen.back()) seen.push_back(driver->enterState);
        }
        return seen;
    }

    engine::Camera* camera = nullptr;
    TestMain* driver = nullptr;
};

TEST_F(TestMainTest, ReadyTablesPassTheStatesInTheirOrderAndEnterTheHerosScene) {
    start(true);
    // The order is not numeric: 2 comes before 1, and 5 is never met. Ten frames leave room to
    // spare for the five changes.
    EXPECT_EQ(states(10), (std::vector<int>{0, 2, 1, 3, 4, 6}));
    EXPECT_TRUE(GlobalVar::MapEditMode);
    ASSERT_TRUE(PlayerData::getInstance().data());
    EXPECT_EQ(PlayerData::getInstance().data()->roleId, 8888);
    ASSERT_TRUE(driver->_gameWorld);
    EXPECT_EQ(GlobalVar::gameWorld.get(), driver->_gameWorld.get());
    EXPECT_EQ(driver->main_camera.get(), camera);
    EXPECT_FLOAT_EQ(QOR_MapConfig::M_width, QOR_MapConfig::V_width * 1.176471f);
}

TEST_F(TestMainTest, AClickAtTheScreenCentreMovesTheCameraByItsOffsetOnly) {
    engine::Application::setScreenSize(800, 600);
    engine::GameObject::create("Main");
    start(true);
    frame(0.02);
    CameraControl* control = CameraControl::Instance();
    ASSERT_NE(control, nullptr);
    control->camPos = {7, 9};
    engine::Input::setMousePosition({400, 300});
    driver->onClick(nullptr);
    EXPECT_FLOAT_EQ(control->targetPos.x, 7);
    // The mouse at (400, 300) is the exact centre of an 800 by 600 screen, so the click adds no
    // offset of its own: x stays 7 and y moves from 9 by CAM_DIFF_Z alone.
    EXPECT_FLOAT_EQ(control->targetPos.y, 9 + QOR_MapConfig::CAM_DIFF_Z);
    EXPECT_TRUE(MapDraw::LoadAll);
}

TEST_F(TestMainTest, LoadingTablesKeepTheDriverInItsFirstState) {
    start(false);
    frames(5);
    EXPECT_EQ(driver->enterState, 0);
    QOR_ConfigManager::getInstance().inited = true;
    // The wait used up no state, so once the flag turns true the full sequence follows from 0.
    EXPECT_EQ(states(10), (std::vector<int>{0, 2, 1, 3, 4, 6}));
}

TEST_F(TestMainTest, FrameTimersRunFromTheFirstStepAndTheEditorOnlyWhenRunning) {
    int ticks = 0;
    QOR_FrameTimerManager::getInstance("default")->add(
        "count", 1, 0,
        engine::Delegate<void()>::withKey(engine::DelegateKey::named(&ticks, "count"),
                                          [&ticks] { ++ticks; }));
    // With the tables not ready the driver stays in state 0, so the ticks counted here cannot
    // depend on a later state.
    start(false);
    frames(3);
    EXPECT_GT(ticks, 0) << "timers are pumped before any world exists";
    EXPECT_GT(GlobalVar::frameStartTime, 0);
    MapEditManager::Instance().curEditorMode = 3;
    const float size = camera->orthographicSize();
    engine::Input::scroll(50);
    frame();
    engine::Input::endFrame();
    EXPECT_FLOAT_EQ(camera->orthographicSize(), size) << "no editor step before state 6";
}

}  // namespace
