/*
 * Checks how the map camera is positioned, how the shadow camera is set up and released, and how
 * the two kinds of camera shake begin and end. lookAt() turns a map point into a clamped camera
 * position and shares it with QOR_SceneRange. The tween shake works on that same camera, while the
 * frame shake is stepped by hand on an object of its own. The map and view sizes are static
 * fields, so SetUp() sets them again before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "world/MapSceneFixture.h"
#include "world/ShadowCamera.h"

class CameraControlTest : public MapSceneTest {
  protected:
    void SetUp() override {
        MapSceneTest::SetUp();
        // A map of 30 by 40 with a view of 10 by 8 keeps the centre 5 from the sides and 4 from
        // the other two edges, with CAM_DIFF_Z shifting the second axis.
        QOR_MapConfig::width = 30;
        QOR_MapConfig::height = 40;
        QOR_MapConfig::M_width = 10;
        QOR_MapConfig::M_height = 8;
    }
};

TEST_F(CameraControlTest, LookAtClampsTheCentreInsideTheMap) {
    const float diff = QOR_MapConfig::CAM_DIFF_Z;
    struct Case {
        const char* name;
        float width;
        float x, y;
        float expectX, expectY;
    };
    const std::vector<Case> cases = {
        {"origin", 30, 0, 0, 5, 4 - diff},
        {"far corner", 30, 100, 100, 25, 40 - 4 - diff},
        {"inside", 30, 12, 15, 12, 15},
        {"narrower than the view", 6, 3, 15, 5, 15},
    };
    CameraControl* camera = CameraControl::Instance();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->enabled());
    EXPECT_EQ(camera->gameObject()->name(), "Main");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QOR_MapConfig::width = c.width;
        camera->lookAt(c.x, c.y);
        // The requested point is kept unclamped; the limits apply to camPos and the transform.
        EXPECT_EQ(camera->targetPos, (engine::Vector2{c.x, c.y}));
        EXPECT_FLOAT_EQ(camera->camPos.x, c.expectX);
        EXPECT_FLOAT_EQ(camera->camPos.y, c.expectY);
        EXPECT_EQ(QOR_SceneRange::viewVec, camera->camPos);
        const engine::Vector3 at = camera->transform()->localPosition();
        EXPECT_FLOAT_EQ(at.x, c.expectX);
        EXPECT_FLOAT_EQ(at.y, 0);
        // The second map axis is z in the scene, and the height stays 0.
        EXPECT_FLOAT_EQ(at.z, c.expectY);
    }
    EXPECT_EQ(CameraControl::Instance(), camera);
}

TEST_F(CameraControlTest, WithoutMainThereIsNoCameraControl) {
    // Removed immediately, since a deferred destroy could leave the object to be found by the next
    // call.
    engine::Object::destroyImmediate(engine::GameObject::find("Main"));
    EXPECT_EQ(CameraControl::Instance(), nullptr);
    EXPECT_TRUE(logged("当前没Main节点"));
}

TEST_F(CameraControlTest, TheShadowCameraDrawsWithTheReplacementShaderUntilDestroyed) {
    engine::Shader::add(std::make_shared<engine::Shader>(ShadowCamera::kShader,
                                                         std::map<std::string, std::string>{}));
    auto* holder = engine::GameObject::create("holder");
    // ShadowCamera looks for its camera on a child with this name, so the child must be in place
    // before the frame that sets it up.
    auto* child = engine::GameObject::create(ShadowCamera::kChild);
    child->transform()->setParent(holder->transform(), false);
    auto* camera = child->addComponent<engine::Camera>();
    auto* shadow = holder->addComponent<ShadowCamera>();
    frame();
    EXPECT_TRUE(camera->orthographic());
    EXPECT_EQ(camera->clearFlags(), engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->backgroundColor().a, 0);
    ASSERT_NE(camera->replacementShader(), nullptr);
    EXPECT_EQ(camera->replacementShader()->name(), ShadowCamera::kShader);
    EXPECT_EQ(shadow->mShadowCamera.get(), camera);
    // It draws into the shadow image, never onto the screen.
    ASSERT_NE(camera->targetTexture(), nullptr);
    EXPECT_EQ(camera->targetTexture()->width(), engine::Application::screenWidth());
    EXPECT_EQ(camera->targetTexture()->height(), engine::Application::screenHeight());
    // The shader was set on a camera that outlives the component, so the component has to take it
    // off again when it goes.
    engine::Object::destroyImmediate(shadow);
    EXPECT_EQ(camera->replacementShader(), nullptr);

    // With no such child the component stays without a camera and the frame must still pass.
    auto* lonely = engine::GameObject::create("lonely")->addComponent<ShadowCamera>();
    frame();
    EXPECT_EQ(lonely->mShadowCamera.get(), nullptr);

    // A shadow image the template sets is kept.
    auto image = std::make_shared<engine::RenderTexture>(64, 64, 16);
    camera->setTargetTexture(image);
    holder->addComponent<ShadowCamera>();
    frame();
    EXPECT_EQ(camera->targetTexture(), image);
}

TEST_F(CameraControlTest, ATweenShakeStartsAfterItsDelayAndStopsOnRequest) {
    CameraControl* camera = CameraControl::Instance();
    camera->lookAt(12, 15);
    const engine::Vector3 rest = camera->transform()->localPosition();
    QOR_ShakeUtil::beginShake(1, 0.5f, 0);
    EXPECT_EQ(QOR_ShakeUtil::camera.get(), camera->gameObject());
    // 5 ms is still within the start delay, so the camera has to be exactly where lookAt() left
    // it.
    frame(0.005);
    EXPECT_EQ(camera->transform()->localPosition(), rest);
    bool moved = false;
    // The first moving frame is not fixed, so up to ten frames of 0.02 s are allowed for it.
    for (int i = 0; i < 10 && !moved; ++i) {
        frame(0.02);
        moved = !(camera->transform()->localPosition() == rest);
    }
    EXPECT_TRUE(moved);
    QOR_ShakeUtil::stopShake();
    EXPECT_EQ(engine::Tweens::activeCount(), 0u);
}

TEST_F(CameraControlTest, TheFrameShakeDecaysAndPutsTheCameraBack) {
    engine::Random::seed(7);
    auto* object = engine::GameObject::create("cam");
    QOR_ShakeUtil::cam = engine::Ref<engine::Transform>(object->transform());
    QOR_ShakeUtil::camPos = {1, 2, 3};
    // Taken before the first call, when the shake is strongest. It shrinks from call to call, so
    // this bound holds for all later offsets too.
    const float limit = QOR_ShakeUtil::shake * static_cast<float>(QOR_ShakeUtil::gap);
    int calls = 0;
    // The cap of 1000 ends the test with a failure instead of a hang if the shake does not fade
    // out.
    while (QOR_ShakeUtil::shakeSwitch && calls < 1000) {
        QOR_ShakeUtil::onFrame();
        ++calls;
        if (!QOR_ShakeUtil::shakeSwitch) break;
        const engine::Vector3 at = object->transform()->localPosition();
        EXPECT_LE(std::abs(at.x - 1), limit);
        EXPECT_EQ(at.z, 3);
        EXPECT_TRUE(QOR_ShakeUtil::isShaking);
    }
    // 2 / 1.03^n falls below 0.1 on the 102nd call.
    EXPECT_EQ(calls, 102);
    EXPECT_FALSE(QOR_ShakeUtil::isShaking);
    EXPECT_EQ(object->transform()->localPosition(), (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(QOR_ShakeUtil::camPos, (engine::Vector3{0, 0, 0}));
    // camPos is zero by now, so a further call that still put the camera back would throw it to
    // the origin.
    QOR_ShakeUtil::onFrame();
    EXPECT_EQ(object->transform()->localPosition(), (engine::Vector3{1, 2, 3}));
}
