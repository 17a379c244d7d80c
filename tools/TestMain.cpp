/*
 * Boots the map editor in the development scene and then drives it. Start sets the global switches
 * and begins loading; each FixedUpdate advances a small state machine until the tables are in, the
 * player data is parsed and the world is built. enterState ties the parts together: Update leaves
 * MapEditManager alone until it reaches kRunning. onClick stands apart and points the camera at
 * the clicked place on the map.
 */
#include "tools/TestMain.h"

#include <cmath>

#include "core/GlobalVar.h"
#include "core/QOR_FrameTimerManager.h"
#include "data/QOR_ConfigManager.h"
#include "engine/core/Quaternion.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "entities/PlayerData.h"
#include "resources/LoadManager.h"
#include "tools/MapEditManager.h"
#include "world/CameraControl.h"
#include "world/GameWorld.h"
#include "world/MapDraw.h"
#include "world/QOR_MapConfig.h"

namespace {
const engine::ComponentRegistration<TestMain> registration(engine::ComponentModule::MainGame,
                                                           "TestMain");
constexpr float kMapScale = 1.176471f;
constexpr std::int32_t kRunning = 6;
}  // namespace

void TestMain::Start() {
    enterState = 0;
    // Both switches are set before the tables and the loader are started.
    GlobalVar::MapEditMode = true;
    MapDraw::LoadAll = true;
    QOR_ConfigManager::getInstance().init();
    LoadManager::getInstance().Initialize();
}

void TestMain::FixedUpdate() {
    LoadManager::getInstance().OnFrame();
    step();
    onGameRunning();
}

void TestMain::Update() {
    if (enterState == kRunning) MapEditManager::Instance().Update();
}

// Runs one state per call, in the order 0, 2, 1, 3, 4, 6. If the tables are ready on the first
// call, the fifth call builds the world and later calls do nothing.
void TestMain::step() {
    QOR_ConfigManager& tables = QOR_ConfigManager::getInstance();
    switch (enterState) {
        case 0:
            if (!tables.inited) tables.OnFrame();
            if (tables.inited) enterState = 2;
            break;
        case 1:
            if (tables.inited) enterState = 3;
            break;
        case 2:
            enterState = 1;
            break;
        case 3:
            PlayerData::getInstance().parsePlayerData({});
            enterState = 4;
            break;
        case 4:
            updateScreen();
            buildWorld();
            if (GameWorld* world = _gameWorld.get()) {
                world->init();
                world->changeScene(MapEditManager::heroScene(), false);
            }
            enterState = kRunning;
            break;
        default:
            break;
    }
}

void TestMain::onGameRunning() {
    GlobalVar::frameStartTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    QOR_FrameTimerManager::frameHandle();
}

void TestMain::buildWorld() {
    if (_gameWorld) return;
    _gameWorld = engine::GameObject::create("GameWorld")->addComponent<GameWorld>();
}

void TestMain::updateScreen() {
    QOR_MapConfig::updateScreen();
    initCamera();
    QOR_MapConfig::M_width = QOR_MapConfig::V_width * kMapScale;
    // Stretched for the camera's angle: V_height 720 at a CAM_ANGLE of 60 gives 720 * 1.176471 /
    // cos(30 degrees), about 978. The factor 0.017453292 turns degrees into radians.
    QOR_MapConfig::M_height =
        static_cast<float>(QOR_MapConfig::V_height * kMapScale /
                           std::cos((90 - QOR_MapConfig::CAM_ANGLE) * 0.017453292));
}

void TestMain::initCamera() {
    engine::Camera* camera = engine::Camera::main();
    main_camera = camera;
    if (!camera) return;
    camera->setNearClipPlane(-5);
    camera->setFarClipPlane(20);
    camera->setBackgroundColor({0, 0, 0, 1});
    // A V_height of 720 gives 360 * 400 / 360 = 400.
    camera->setOrthographicSize(QOR_MapConfig::V_height * 0.5f * 400 / 360);
    camera->gameObject()->transform()->setLocalRotation(
        engine::Quaternion::euler({-static_cast<float>(QOR_MapConfig::CAM_ANGLE), 180, 180}));
}

void TestMain::onClick(engine::GameObject*) {
    CameraControl* control = CameraControl::Instance();
    if (!control) return;
    const engine::Vector2 mouse = engine::Input::mousePosition();
    const auto width = static_cast<float>(engine::Application::screenWidth());
    const auto height = static_cast<float>(engine::Application::screenHeight());
    // Scales the click's distance from the screen centre, in pixels, to an offset from the
    // camera's position. A click 100 pixels right of centre adds 100 * perPixel to x; a mouse y
    // 100 less than half the height adds 100 * perPixel / CAM_SIN to y, which the camera's angle
    // stretches.
    const float perPixel = 400 / GlobalVar::scaleRatio / QOR_MapConfig::DEFAULT_H_HEIGHT;
    control->lookAt(
        control->camPos.x + (mouse.x - width * 0.5f) * perPixel,
        control->camPos.y + QOR_MapConfig::CAM_DIFF_Z +
            (height * 0.5f - mouse.y) * perPixel / static_cast<float>(QOR_MapConfig::CAM_SIN));
}
